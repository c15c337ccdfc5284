// The recipe format: what a valid recipe turns into, and the errors that name the line at fault.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/ContentBuilder.h"
#include "content/KeyChecker.h"
#include "content/RecipeParser.h"
#include "support/BuildDirs.h"

namespace vz::tools {
namespace {

// A valid pack of five groups of four one-bar loops; `extra` is appended to the last loop.
std::string recipe(const std::string& head = "", const std::string& extra = "") {
    std::string s = "pack test_pack\ntitle Test Pack\ngenre Other\ntempo 120\nkey C major\n" + head;
    const char* keys[] = {"drums", "bass", "keys", "pad", "fx"};
    const char* marks[] = {"DR", "BS", "KY", "PD", "FX"};
    for (int g = 0; g < 5; ++g) {
        s += std::string("group ") + keys[g] + " \"Group " + keys[g] + "\" " + marks[g] + " #ff8000\n";
        if (g == 0)
            s += "  kit 808\n";
        else
            s += "  instrument 0\n";
        for (int l = 0; l < 4; ++l) {
            s += "  loop 1\n";
            s += g == 0 ? "    kick x... x... x... x...\n" : "    notes C4 - - - E4 - - - G4 - - - . . . .\n";
        }
    }
    return s + extra;
}

TEST(RecipeParser, ValidRecipeKeepsStepsNotesAndFlags) {
    const auto r = RecipeParser::parseText(
        recipe("swing 0.25\nflags new hit tutorial\ntutorialMarks DR BS\n",
               "    notes F3:m7 - . C4+E4! - - D4' . . . . . . . . . vel=90 gate=0.5 oct=1\n"),
        "t.recipe");
    // A parse failure stops the test here, before the indexing below could run into groups or
    // loops that were never built.
    ASSERT_TRUE(r.ok) << r.error;
    const PackRecipe& p = r.pack;
    EXPECT_EQ(p.packName, "test_pack");
    // Four beats at 120 bpm last 4 * 500 = 2000 ms, which at 44100 Hz is 88200 frames.
    EXPECT_EQ(p.barLengthMs(), 2000);
    EXPECT_EQ(p.barFrames(), 88200);
    EXPECT_FLOAT_EQ(p.swing, 0.25f);
    EXPECT_TRUE(p.isNew && p.isHit && p.hasTutorial);
    EXPECT_FALSE(p.availableViaUpdate);
    ASSERT_EQ(p.groups.size(), 5u);
    EXPECT_EQ(p.groups[0].name, "Group drums");
    EXPECT_NEAR(p.groups[0].color[0], 1.0f, 1e-3);
    // The colour #ff8000 comes out as fractions of 255: 0xff gives 1.0 and 0x80 gives 128 / 255 =
    // 0.502.
    EXPECT_NEAR(p.groups[0].color[1], 0.502f, 1e-3);
    const DrumLine& kick = p.groups[0].loops[0].drums.at(0);
    ASSERT_EQ(kick.hits.size(), 4u);
    // Steps count from 0, so the four kicks of "x... x... x... x..." fall on 0, 4, 8 and 12, and
    // the third is on 8.
    EXPECT_EQ(kick.hits[2].step, 8);
    EXPECT_EQ(kick.stepsPerBar, 16);

    // The last loop already has a note line from recipe(), so the line passed as `extra` is its
    // second, at index 1.
    const NoteLine& line = p.groups[4].loops[3].notes.at(1);
    EXPECT_FLOAT_EQ(line.gate, 0.5f);
    // F3:m7 is F A C Eb an octave up (oct=1), held two steps.
    ASSERT_EQ(line.notes.size(), 7u);
    // F3 is note 53 and oct=1 adds 12, giving 65; the chord's top note is 63 + 12 = 75.
    EXPECT_EQ(line.notes[0].key, 65);
    EXPECT_EQ(line.notes[3].key, 75);
    // The length is the written one, two steps: gate=0.5 is kept on the line and doesn't shorten
    // the notes here.
    EXPECT_DOUBLE_EQ(line.notes[0].length, 2.0);
    // C4+E4! starts at step 3 with an accent, held three steps.
    EXPECT_EQ(line.notes[4].key, 72);
    EXPECT_EQ(line.notes[5].key, 76);
    EXPECT_DOUBLE_EQ(line.notes[4].start, 3.0);
    EXPECT_DOUBLE_EQ(line.notes[4].length, 3.0);
    // The line's vel=90 is the base for every note on it: "!" raises it to 114 and "'" lowers it
    // to 60.
    EXPECT_EQ(line.notes[4].velocity, 114);
    EXPECT_EQ(line.notes[6].velocity, 60);
}

TEST(RecipeParser, NoteNames) {
    // C4 is 60, and C-1 and G9 are the two ends of the MIDI range, 0 and 127. Cb4 keeps the octave
    // number of its letter, so it is one below C4, 59, though it sounds as B3.
    const std::pair<const char*, int> cases[] = {{"C4", 60}, {"A4", 69},  {"F#2", 42}, {"Bb1", 34},
                                                 {"C-1", 0}, {"G9", 127}, {"Cb4", 59}};
    for (auto [name, midi] : cases) EXPECT_EQ(RecipeParser::noteNumber(name), midi) << name;
    // G#9 would be 128 and C10 132, both past the MIDI range. The others break the spelling: no
    // such letter, no octave, the octave first, or a lower-case letter.
    for (const char* bad : {"H2", "C", "G#9", "C10", "4C", "c#"})
        EXPECT_FALSE(RecipeParser::noteNumber(bad)) << bad;
}

TEST(RecipeParser, ErrorsNameTheLine) {
    struct Case {
        std::string text;
        int line;
        const char* fragment;
    };
    const std::string base = recipe();
    const Case cases[] = {
        {recipe("", "    notes C4 - - - E4 - - - G4 - - - . . .\n"), 56, "15 steps"},
        {recipe("", "    notes C4 - - - | E4 - - - G4 - - - . . . .\n"), 56, "bar 2 has 12 steps"},
        {recipe("", "    notes X4 - - - E4 - - - G4 - - - . . . .\n"), 56, "not a note name"},
        {recipe("", "    notes - - - - E4 - - - G4 - - - . . . .\n"), 56, "holds nothing"},
        {recipe("", "    fx delay 3/16 0.99 0.3\n"), 56, "delay"},
        {recipe("", "    fx shimmer 3\n"), 56, "unknown effect"},
        {recipe("", "    level -12\n"), 56, "group settings go before"},
        {recipe("", "    808:cowbel x...\n"), 56, "unknown directive"},
        {"pack test\ntitle T\ngenre G\ntempo 130\n" + base.substr(base.find("group")), 1,
         "whole milliseconds"},
        {recipe("flags tutorial\ntutorialMarks DR ZZ\n"), 1, "no group's mark"},
        {recipe("flags update\n"), 1, "availableSince"},
        {recipe("flags sparkly\n"), 6, "unknown flag"},
    };
    for (const Case& c : cases) {
        const auto r = RecipeParser::parseText(c.text, "bad.recipe");
        EXPECT_FALSE(r.ok) << c.fragment;
        EXPECT_NE(r.error.find("bad.recipe:" + std::to_string(c.line) + ":"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
    }
}

TEST(RecipeParser, PackShapeRules) {
    // Four groups are too few, eleven loops too many, three bars not a loop length.
    std::string four = recipe();
    // The "fx" group is the last in the text, so cutting from its header on leaves exactly four
    // complete groups.
    four = four.substr(0, four.find("group fx"));
    EXPECT_NE(RecipeParser::parseText(four, "x").error.find("5 to 8 groups"), std::string::npos);
    std::string eleven = recipe();
    // Appended loops belong to the last group, which then has 4 + 7 = 11.
    for (int i = 0; i < 7; ++i) eleven += "  loop 1\n    notes C4 - - - - - - - - - - - - - - -\n";
    EXPECT_NE(RecipeParser::parseText(eleven, "x").error.find("4 to 10 loops"), std::string::npos);
    std::string three = recipe();
    // Only the last "loop 1" is changed, and the first check of interest is its bar count, not the
    // steps below it.
    three.replace(three.rfind("loop 1"), 6, "loop 3");
    EXPECT_NE(RecipeParser::parseText(three, "x").error.find("1, 2 or 4 bars"), std::string::npos);
}

TEST(RecipeParser, KeyCheckerFindsNotesOutsideTheKey) {
    // A scale is a set of pitch classes with C as 0, so A is 9 and F# is 6. A key it doesn't know
    // gives an empty set.
    EXPECT_EQ(KeyChecker::scale("A minor"), (std::set<int>{9, 11, 0, 2, 4, 5, 7}));
    EXPECT_EQ(KeyChecker::scale("F# dorian").count(6), 1u);
    EXPECT_TRUE(KeyChecker::scale("Q major").empty());
    auto r = RecipeParser::parseText(recipe("", "    notes C4 - - - F#4 - - - G4 - - - . . . .\n"), "k");
    // A note outside the key is no parse error: the recipe parses, and KeyChecker reports the note
    // separately.
    ASSERT_TRUE(r.ok) << r.error;
    const auto off = KeyChecker::outOfKey(r.pack);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_NE(off[0].find("F#4"), std::string::npos);
}

TEST(RecipeParser, ShippedRecipesAreValidAndCoverTheCatalogue) {
    std::vector<PackRecipe> packs;
    std::string error;
    ASSERT_TRUE(ContentBuilder::loadRecipes(std::string(VZ_SOURCE_DIR) + "/content", packs, error)) << error;
    ASSERT_GE(packs.size(), 6u);
    std::set<int> tempos;
    std::set<std::string> genres;
    int tutorials = 0, updates = 0, news = 0, hits = 0, small = 0;
    for (const PackRecipe& p : packs) {
        tempos.insert(p.tempo);
        genres.insert(p.genre);
        tutorials += p.hasTutorial;
        updates += p.availableViaUpdate;
        news += p.isNew;
        hits += p.isHit;
        small += p.small;
        EXPECT_TRUE(KeyChecker::outOfKey(p).empty()) << p.packName << ": " << KeyChecker::outOfKey(p).front();
        // The palette tells a pack's groups apart by colour.
        std::map<std::array<float, 4>, std::string> colours;
        for (const GroupRecipe& g : p.groups) {
            const auto [at, fresh] = colours.emplace(g.color, g.key);
            EXPECT_TRUE(fresh) << p.packName << ": " << g.key << " has the colour of " << at->second;
        }
    }
    EXPECT_GE(tempos.size(), 6u);
    EXPECT_TRUE(genres.count("Other"));
    EXPECT_GE(genres.size() - genres.count("Other"), 3u);
    EXPECT_EQ(tutorials, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_GE(news, 1);
    EXPECT_GE(hits, 1);
    EXPECT_EQ(small, 2);
}

}  // namespace
}  // namespace vz::tools
