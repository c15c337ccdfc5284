#pragma once
// What a recipe file says about one pack, as parsed by RecipeParser. Plain data; the renderer and
// the writers read it, nothing here does any work.
#include <array>
#include <string>
#include <vector>

namespace vz::tools {

// One drum hit on a step grid.
struct DrumHit {
    int step = 0;       // index on the line's grid
    int velocity = 96;  // 1..127
    int repeats = 1;    // 2 or 3: a roll of evenly spaced hits inside the step
};

// A drum line: one voice of a kit and its hits.
struct DrumLine {
    std::string kit;    // kit name (the group's kit unless the voice names one, "kit:voice")
    std::string voice;  // kick, snare, hat, ...
    int stepsPerBar = 16;
    std::vector<DrumHit> hits;
    float gainDb = 0.0f;
    float pan = 0.0f;      // -1 left .. 1 right
    float nudgeMs = 0.0f;  // played late (positive) or early
    int tune = 0;          // semitones, sample kits only
    int line = 0;
};

struct NoteEvent {
    double start = 0.0;   // in steps of its line
    double length = 1.0;  // in steps
    int key = 60;         // MIDI note
    int velocity = 96;
};

// A melodic line: notes on a step grid, played by the loop's instruments.
struct NoteLine {
    int stepsPerBar = 16;
    std::vector<NoteEvent> notes;
    float gate = 1.0f;  // fraction of each note's steps it actually sounds
    float nudgeMs = 0.0f;
    int line = 0;
};

// One General MIDI preset of the soundfont, layered with the others of the loop.
struct InstrumentLayer {
    int bank = 0;
    int program = 0;
    float gainDb = 0.0f;
    int transpose = 0;
};

struct EffectSpec {
    std::string name;
    std::vector<std::string> args;
    int line = 0;
};

// A generated source instead of (or beside) notes: "noise" or "crackle".
struct SourceSpec {
    std::string kind;
    float amount = 1.0f;
    float gainDb = 0.0f;
};

struct LoopRecipe {
    int bars = 1;
    std::string name;
    std::vector<DrumLine> drums;
    std::vector<NoteLine> notes;
    std::vector<InstrumentLayer> instruments;  // empty: the group's
    std::vector<EffectSpec> effects;           // the group's effects come first
    std::vector<SourceSpec> sources;
    std::vector<std::string> words;  // sung in turn by the group's voice; empty: the group's
    float gainDb = 0.0f;
    float reverb = -1.0f;  // send 0..1; negative: the group's
    float chorus = -1.0f;
    int line = 0;
};

struct GroupRecipe {
    std::string key;   // short id: the loop file names and the group's asset name are made from it
    std::string name;  // display name
    std::string mark;
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string kit;
    std::vector<InstrumentLayer> instruments;
    std::vector<EffectSpec> effects;
    // A flite voice that sings the notes of loops without their own instrument: one word a note,
    // on the note's pitch, its formants moved by `formantShift`.
    std::string speechVoice;
    float formantShift = 1.0f;
    std::vector<std::string> words;
    float reverb = 0.15f;
    float chorus = 0.0f;
    float levelDb = -20.0f;  // target level (gated RMS, dBFS) every loop of the group is brought to
    // Largest peak-to-level ratio (dB) a loop keeps: a limiter takes the rest off its peaks, so the
    // group can sit louder in a busy arrangement. Negative: the builder's default for the group.
    float crestDb = -1.0f;
    float gainDb = 0.0f;
    float humanizeMs = 0.0f;
    int velocity = 96;
    std::vector<LoopRecipe> loops;
    int line = 0;

    // Drums and percussion: a kit, and no loop with notes or generated sources. Their loops end
    // at silence instead of ringing over the seam.
    bool isRhythm() const {
        if (kit.empty()) return false;
        for (const LoopRecipe& l : loops) {
            if (!l.notes.empty() || !l.sources.empty()) return false;
        }
        return true;
    }
};

struct PackRecipe {
    std::string sourceFile;
    std::string packName;
    std::string title;
    std::string genre;
    int tempo = 0;
    std::string key;
    float swing = 0.0f;  // fraction of a sixteenth by which off-beat sixteenths are played late
    float humanizeMs = 0.0f;
    bool isNew = false;
    bool isHit = false;
    bool hasTutorial = false;
    bool availableViaUpdate = false;
    bool small = false;  // part of the quick set built with --small
    std::string availableSince;
    std::vector<std::string> tutorialMarks;
    std::array<std::array<float, 3>, 2> coverColors{};
    std::string coverMotif = "rings";
    std::vector<GroupRecipe> groups;

    // One bar of 4/4 at `tempo`, in milliseconds and in frames at 44100 Hz.
    int barLengthMs() const { return tempo > 0 ? 240000 / tempo : 0; }
    int barFrames() const { return tempo > 0 ? 10584000 / tempo : 0; }
};

}  // namespace vz::tools
