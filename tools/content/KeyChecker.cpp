/*
 * Turns a key text into a set of pitch classes, then holds the notes of a pack against it, as each
 * instrument layer sounds them. The set is empty for a key that cannot be read, which the check
 * reports as its single line instead of passing the pack.
 */
#include "content/KeyChecker.h"

#include <map>
#include <sstream>

#include "content/RecipeParser.h"

namespace vz::tools {

namespace {

// Key 76 gives "E5": 76 % 12 = 4 picks E, 76 / 12 - 1 = 5 is the octave.
std::string noteName(int key) {
    static const char* names[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    return std::string(names[key % 12]) + std::to_string(key / 12 - 1);
}

}  // namespace

std::set<int> KeyChecker::scale(const std::string& key) {
    static const std::map<std::string, std::vector<int>> modes = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},  {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}}, {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}}, {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
    };
    std::istringstream in(key);
    std::string tonic, mode;
    in >> tonic >> mode;
    // The "4" only completes the note name for the parser; the octave drops out in the % 12 below.
    // A root of 65 with minor gives 5, 7, 8, 10, 0, 1, 3.
    const auto root = RecipeParser::noteNumber(tonic + "4");
    const auto it = modes.find(mode);
    if (!root || it == modes.end()) return {};
    std::set<int> out;
    for (int step : it->second) out.insert((*root + step) % 12);
    return out;
}

std::vector<std::string> KeyChecker::outOfKey(const PackRecipe& pack) {
    const std::set<int> pcs = scale(pack.key);
    if (pcs.empty())
        return {"key '" + pack.key + "' is not 'TONIC major|minor|dorian|mixolydian|lydian|phrygian'"};
    std::vector<std::string> out;
    for (const GroupRecipe& g : pack.groups) {
        for (size_t l = 0; l < g.loops.size(); ++l) {
            const LoopRecipe& loop = g.loops[l];
            // A loop's own instruments replace the group's list, they do not add to it.
            const auto& layers = loop.instruments.empty() ? g.instruments : loop.instruments;
            for (const NoteLine& line : loop.notes) {
                for (const NoteEvent& n : line.notes) {
                    for (const InstrumentLayer& layer : layers) {
                        // Layers transpose separately, so one written note can be in key on one
                        // layer and reported on another.
                        const int k = n.key + layer.transpose;
                        // Unpitched GM presets (the FX and percussion programs) are not in any key.
                        if (layer.bank == 0 && layer.program >= 112) continue;
                        // The double modulo keeps a negative key in 0..11: -1 becomes 11.
                        if (!pcs.count(((k % 12) + 12) % 12)) {
                            out.push_back(g.key + " loop " + std::to_string(l + 1) + " (line " +
                                          std::to_string(line.line) + "): " + noteName(k));
                        }
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace vz::tools
