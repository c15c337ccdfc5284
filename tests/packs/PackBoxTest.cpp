#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "packs/PackBox.h"
#include "platform/content/PackContentLoader.h"
#include "platform/content/PackFixture.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

using namespace vz;
using vz::platform::Log;

namespace {

// Hands over ownership, because packInfos holds owning pointers. A test that needs another field,
// such as availableViaUpdate, sets it before moving the pack in.
std::unique_ptr<so::PackInfo> pack(const std::string& name, const std::string& genre, bool isNew = false) {
    auto p = std::make_unique<so::PackInfo>();
    p->packName = name;
    p->genre = genre;
    p->isNew = isNew;
    return p;
}

std::vector<std::string> names(const std::vector<so::PackInfo*>& v) {
    std::vector<std::string> out;
    for (auto* p : v) out.push_back(p->packName);
    return out;
}

// `from` is a Log::lineCount() taken just before the load under test, so the same message from an
// earlier case can't satisfy the check.
bool logged(size_t from, const std::string& part) {
    const auto lines = Log::linesSince(from);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

TEST(PackBox, GenresAreNewThenSortedThenOtherAndAreComputedOnce) {
    // "New" leads and "Other" closes even with no packs at all. A genre used twice gives one row,
    // and a pack whose genre is "Other" adds no second one.
    struct Case {
        std::vector<std::string> genres;
        std::vector<std::string> rows;
    } cases[] = {
        {{"Rock", "Ambient", "Other", "Rock"}, {"New", "Ambient", "Rock", "Other"}},
        {{"pop", "Lo-Fi", "Hip-Hop"}, {"New", "Hip-Hop", "Lo-Fi", "pop", "Other"}},
        {{}, {"New", "Other"}},
    };
    for (const auto& c : cases) {
        so::PackBox box;
        for (size_t i = 0; i < c.genres.size(); ++i)
            box.packInfos.push_back(pack("p" + std::to_string(i), c.genres[i]));
        EXPECT_EQ(box.genres(), c.rows);
        // If the rows were worked out again, "Zydeco" would appear just before "Other".
        box.packInfos.push_back(pack("late", "Zydeco"));
        EXPECT_EQ(box.genres(), c.rows);  // fixed once read
    }
}

TEST(PackBox, RowsListTheirPacksInCatalogueOrder) {
    // The rows expected below are in order of name, not of position in packInfos: stone is pushed
    // before drift but listed after it.
    so::PackBox box;
    box.packInfos.push_back(pack("stone", "Rock", true));
    box.packInfos.push_back(pack("anthem", "Rock"));
    box.packInfos.push_back(pack("drift", "Ambient", true));
    box.packInfos.push_back(pack("Boulder", "Rock"));
    box.packInfos.push_back(pack("pebble", "rock"));
    auto soon = pack("aardvark", "Rock");
    soon->availableViaUpdate = true;  // coming soon: no content update is known
    box.packInfos.push_back(std::move(soon));

    // This row goes by isNew and crosses genres, so stone is listed both here and under "Rock".
    EXPECT_EQ(names(box.getPackInfosByGenre("New")), (std::vector<std::string>{"drift", "stone"}));
    // Case is ignored when sorting names: byte order would put "Boulder" ahead of "anthem". The
    // coming-soon pack goes last, although "aardvark" would sort first.
    EXPECT_EQ(names(box.getPackInfosByGenre("Rock")),
              (std::vector<std::string>{"anthem", "Boulder", "stone", "aardvark"}));
    // Genres, unlike names in the sort, are matched with case, so "rock" and "Rock" are separate
    // rows.
    EXPECT_EQ(names(box.getPackInfosByGenre("rock")), (std::vector<std::string>{"pebble"}));
    EXPECT_TRUE(box.getPackInfosByGenre("Other").empty());
    // Boulder was pushed fourth and is still at index 3, so building the rows has not reordered
    // packInfos.
    EXPECT_EQ(box.findByPackName("Boulder"), box.packInfos[3].get());
    EXPECT_EQ(box.findByPackName("nothing"), nullptr);
}

TEST(PackBox, LoadsTheShippedCatalogueWithCoversAndLeavesOutBadEntries) {
    test::TempDir tmp("packbox");
    const auto app = tmp.path / "app";
    test::PackFixture::writeFile(app / "covers" / "lofi.png",
                                 test::PackFixture::pngTile(20, 10, 0x336699ffu));
    // A real picture one level above the app folder. Its width of 30 would show up in the sneaky
    // pack's cover if the path were followed.
    test::PackFixture::writeFile(tmp.path / "outside.png", test::PackFixture::pngTile(30, 30, 0xff0000ffu));
    // Of the six entries, 0, 2 and 5 are kept. Entry 1 has two groups but one count, entry 3
    // repeats a name and entry 4 has a string where a boolean belongs.
    test::PackFixture::writeFile(app / "packbox.json", R"({ "format": 1, "packs": [
      { "assetName": "PI_lofi", "packName": "lofi", "title": "Lofi Dreams", "genre": "Lo-Fi",
        "isNew": true, "isHit": true, "hasTutorial": true, "availableViaUpdate": false, "availableSince": "",
        "cover": "covers/lofi.png", "groupNames": ["lofi_drums", "lofi_bass"], "patternsCountInGroup": [6, 5] },
      { "packName": "broken", "groupNames": ["a", "b"], "patternsCountInGroup": [1] },
      { "packName": "sneaky", "cover": "../outside.png", "groupNames": ["s"], "patternsCountInGroup": [2],
        "availableViaUpdate": true, "availableSince": "Soon" },
      { "packName": "lofi", "groupNames": [], "patternsCountInGroup": [] },
      { "packName": "typed", "isNew": "yes", "groupNames": [], "patternsCountInGroup": [] },
      { "packName": "lost", "cover": "covers/missing.png", "groupNames": ["l"], "patternsCountInGroup": [1] } ] })");
    Log::setEcho(false);
    const size_t from = Log::lineCount();
    auto box = so::PackBox::load(app.string());
    Log::setEcho(true);

    ASSERT_EQ(box->packInfos.size(), 3u);
    const so::PackInfo& lofi = *box->packInfos[0];
    EXPECT_EQ(lofi.assetName, "PI_lofi");
    EXPECT_EQ(lofi.packName, "lofi");
    EXPECT_EQ(lofi.title, "Lofi Dreams");
    EXPECT_EQ(lofi.genre, "Lo-Fi");
    EXPECT_TRUE(lofi.isNew && lofi.isHit && lofi.hasTutorial && !lofi.availableViaUpdate);
    EXPECT_EQ(lofi.groupNames, (std::vector<std::string>{"lofi_drums", "lofi_bass"}));
    EXPECT_EQ(lofi.patternsCountInGroup, (std::vector<int>{6, 5}));
    ASSERT_TRUE(lofi.coverSprite);
    EXPECT_EQ(lofi.coverSprite->width(), 20);
    EXPECT_EQ(lofi.coverSprite->height(), 10);
    EXPECT_EQ(lofi.pack, nullptr);

    const so::PackInfo& sneaky = *box->packInfos[1];
    EXPECT_EQ(sneaky.packName, "sneaky");
    EXPECT_TRUE(sneaky.availableViaUpdate);
    EXPECT_EQ(sneaky.availableSince, "Soon");
    ASSERT_TRUE(sneaky.coverSprite);
    EXPECT_NE(sneaky.coverSprite->width(), 30);  // a path out of the folder is never read
    EXPECT_EQ(sneaky.genre, "Other");            // no genre: the catch-all row
    EXPECT_EQ(box->packInfos[2]->packName, "lost");
    EXPECT_TRUE(box->packInfos[2]->coverSprite);  // a placeholder, so a card always has a picture

    // The index in a message is the place in the JSON array, not in packInfos: "typed" is packs[4]
    // although only two entries before it were kept.
    EXPECT_TRUE(logged(from, "packs[1]: 2 groupNames but 1 counts"));
    EXPECT_TRUE(logged(from, "lofi is listed twice"));
    EXPECT_TRUE(logged(from, "packs[4].isNew"));
    EXPECT_EQ(box->genres(), (std::vector<std::string>{"New", "Lo-Fi", "Other"}));
}

// A cover of the app folder is bounded as a pack's tiles are, before it is decoded: a small
// file can promise gigabytes of pixels.
TEST(PackBox, ACoverLargerThanATileMayBeIsNotDecoded) {
    test::TempDir tmp("packbox");
    const auto app = tmp.path / "app";
    const int side = platform::PackContentLoader::kMaxImageSide;
    test::PackFixture::writeFile(app / "covers" / "wide.png",
                                 test::PackFixture::pngTile(side + 1, 2, 0x336699ffu));
    test::PackFixture::writeFile(app / "covers" / "edge.png",
                                 test::PackFixture::pngTile(side, 2, 0x336699ffu));
    test::PackFixture::writeFile(app / "covers" / "text.png", "not an image at all");
    test::PackFixture::writeFile(app / "packbox.json", R"({ "format": 1, "packs": [
      { "packName": "wide", "cover": "covers/wide.png", "groupNames": ["w"], "patternsCountInGroup": [1] },
      { "packName": "edge", "cover": "covers/edge.png", "groupNames": ["e"], "patternsCountInGroup": [1] },
      { "packName": "text", "cover": "covers/text.png", "groupNames": ["t"], "patternsCountInGroup": [1] } ] })");
    Log::setEcho(false);
    const size_t from = Log::lineCount();
    auto box = so::PackBox::load(app.string());
    Log::setEcho(true);
    ASSERT_EQ(box->packInfos.size(), 3u);
    for (const auto& p : box->packInfos)
        ASSERT_TRUE(p->coverSprite) << p->packName;  // a placeholder at worst
    EXPECT_NE(box->packInfos[0]->coverSprite->width(), side + 1);
    EXPECT_EQ(box->packInfos[1]->coverSprite->width(), side);
    EXPECT_TRUE(logged(from, "wide.png is " + std::to_string(side + 1) + " x 2 pixels"));
    EXPECT_TRUE(logged(from, "text.png is not a PNG image"));
}

// The card's facts (tempo, key, download size) are read where given; a catalogue built before
// them still lists its packs, and a fact that is not usable is left off the card, not the pack.
TEST(PackBox, ReadsTheCardsFactsAndListsPacksWithoutThem) {
    test::TempDir tmp("packbox");
    const auto app = tmp.path / "app";
    test::PackFixture::writeFile(app / "packbox.json", R"({ "format": 1, "packs": [
      { "packName": "full", "tempo": 96, "key": "D minor", "downloadBytes": 12400000,
        "groupNames": ["f"], "patternsCountInGroup": [1] },
      { "packName": "old", "groupNames": ["o"], "patternsCountInGroup": [1] },
      { "packName": "odd", "tempo": "fast", "key": 7, "downloadBytes": -5,
        "groupNames": ["d"], "patternsCountInGroup": [1] },
      { "packName": "huge", "tempo": 100000, "downloadBytes": 9.5, "key": "a key far longer than any key of music ever is",
        "groupNames": ["h"], "patternsCountInGroup": [1] } ] })");
    Log::setEcho(false);
    const size_t from = Log::lineCount();
    auto box = so::PackBox::load(app.string());
    Log::setEcho(true);
    ASSERT_EQ(box->packInfos.size(), 4u);
    struct Want {
        const char* name;
        int tempo;
        const char* key;
        int64_t bytes;
    } want[] = {{"full", 96, "D minor", 12400000}, {"old", 0, "", 0}, {"odd", 0, "", 0}, {"huge", 0, "", 0}};
    for (size_t i = 0; i < 4; ++i) {
        const so::PackInfo& p = *box->packInfos[i];
        EXPECT_EQ(p.packName, want[i].name);
        EXPECT_EQ(p.tempo, want[i].tempo) << p.packName;
        EXPECT_EQ(p.key, want[i].key) << p.packName;
        EXPECT_EQ(p.downloadBytes, want[i].bytes) << p.packName;
    }
    EXPECT_TRUE(logged(from, "packs[2].tempo is not a number"));
    EXPECT_TRUE(logged(from, "packs[2].key is not a short text"));
    EXPECT_TRUE(logged(from, "packs[3].downloadBytes is not a number"));
    EXPECT_TRUE(logged(from, "packs[3].key is not a short text"));
}

TEST(PackBox, AMissingOrMalformedCatalogueGivesNoPacksAndSaysWhy) {
    test::TempDir tmp("packbox_bad");
    struct Case {
        const char* text;  // null: no file
        const char* expect;
    } cases[] = {
        {nullptr, "cannot be read"},
        {R"({ "format": 1, "packs": [ { "packName": "a", )", "malformed"},
        {R"({ "format": 2, "packs": [] })", "format 2"},
        {R"({ "format": 1, "packs": {} })", "malformed"},
        {R"([1, 2, 3])", "malformed"},
    };
    Log::setEcho(false);
    for (const auto& c : cases) {
        // A folder for each case, app0 to app4, keeps one case from finding another's catalogue.
        // `c` has to stay a reference, since its address gives the index.
        const auto app = tmp.path / ("app" + std::to_string(&c - cases));
        std::filesystem::create_directories(app);
        if (c.text) test::PackFixture::writeFile(app / "packbox.json", c.text);
        const size_t from = Log::lineCount();
        auto box = so::PackBox::load(app.string());
        // Even a failed load returns a box, so a caller gets the two fixed rows instead of null.
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->packInfos.empty());
        EXPECT_EQ(box->genres(), (std::vector<std::string>{"New", "Other"}));
        EXPECT_TRUE(logged(from, c.expect)) << (c.text ? c.text : "(no file)");
    }
    Log::setEcho(true);
}
