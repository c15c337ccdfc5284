/*
 * Turns line-based recipe text into a PackRecipe and stops at the first error, which carries its
 * line number. parseText splits each line into tokens and feeds them to one Parser, whose only
 * state is the pack built so far: the last group, and that group's last loop, are where the next
 * directive lands. Scope moves from pack to group to loop, and a new group line leads back to
 * group scope. What one line can show is checked as it is fed; the rest waits for finish, which
 * has to pass before take hands the pack over. An optional ParseError without a value means
 * success.
 */
#include "content/RecipeParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/DrumKit.h"
#include "content/EffectChain.h"
#include "content/SpeechSynth.h"

namespace vz::tools {

namespace {

struct ParseError {
    int line;
    std::string text;
};

// Splits at white space. A token that begins with a quote runs to the next quote, blanks included,
// with no escapes, and "" gives an empty token. On an unterminated quote err is set and the list
// comes back empty.
std::vector<std::string> tokenize(const std::string& line, int lineNo, std::optional<ParseError>& err) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                err = ParseError{lineNo, "unterminated quote"};
                return {};
            }
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        std::string tok = line.substr(i, end - i);
        // Just a # standing alone starts a trailing comment, so a colour such as #ff8800 stays a
        // token. A quoted # never gets to this test.
        if (tok == "#") break;  // trailing comment
        out.push_back(std::move(tok));
        i = end;
    }
    return out;
}

// True when the whole string is one finite number, so "3dB", "inf" and "" fail. out is written
// even then and means nothing after a false result.
bool toFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// from_chars refuses a leading plus, so it is skipped here and "+12" reads as 12. Trailing
// characters make the result false, though out may already hold the number in front of them.
bool toInt(const std::string& s, int& out) {
    const auto* first = s.data();
    const auto* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && first != last;
}

bool parseColor(const std::string& s, std::array<float, 3>& rgb) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (int c = 0; c < 3; ++c) {
        int v = 0;
        auto [ptr, ec] = std::from_chars(s.data() + 1 + c * 2, s.data() + 3 + c * 2, v, 16);
        // Both digits must be used up: given "1g", from_chars would stop after the 1 and still
        // report success.
        if (ec != std::errc() || ptr != s.data() + 3 + c * 2) return false;
        // Kept to three decimals: 80 hex is 128, and 128 / 255 = 0.50196 becomes 0.502.
        rgb[c] = std::round(static_cast<float>(v) / 255.0f * 1000.0f) / 1000.0f;
    }
    return true;
}

// Accepts 1 to 48 characters, and a digit or underscore may come first.
bool validName(const std::string& s) {
    if (s.empty() || s.size() > 48) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Semitones above the root, so 12 is the octave, 14 the ninth and 17 the eleventh. The table is
// built on the first call and then kept, so parseNoteSpec can hold a reference to it.
const std::map<std::string, std::vector<int>>& chordTable() {
    static const std::map<std::string, std::vector<int>> table = {
        {"maj", {0, 4, 7}},
        {"m", {0, 3, 7}},
        {"5", {0, 7}},
        {"oct", {0, 12}},
        {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},
        {"9", {0, 4, 7, 10, 14}},
        {"maj9", {0, 4, 7, 11, 14}},
        {"m9", {0, 3, 7, 10, 14}},
        {"m11", {0, 3, 7, 10, 14, 17}},
        {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},
        {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},
        {"7sus4", {0, 5, 7, 10}},
        {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 14}},
        {"madd9", {0, 3, 7, 14}},
        {"m7b5", {0, 3, 6, 10}},
    };
    return table;
}

// "F3:m7/1" → the chord's notes, lowest first; "C4" → {60}.
bool parseNoteSpec(const std::string& spec, std::vector<int>& keys, std::string& why) {
    // Adds to keys without clearing it, so parseNotes can call this for each part of a stacked
    // step. Chord notes are not held to the MIDI range here; parseNotes does that once the octave
    // shift is in.
    std::string root = spec;
    std::string quality;
    int inversion = 0;
    const size_t colon = spec.find(':');
    if (colon != std::string::npos) {
        root = spec.substr(0, colon);
        quality = spec.substr(colon + 1);
        const size_t slash = quality.find('/');
        if (slash != std::string::npos) {
            if (!toInt(quality.substr(slash + 1), inversion) || inversion < 0 || inversion > 5) {
                why = "bad inversion in '" + spec + "'";
                return false;
            }
            quality = quality.substr(0, slash);
        }
    }
    const auto rootKey = RecipeParser::noteNumber(root);
    if (!rootKey) {
        why = "'" + root + "' is not a note name";
        return false;
    }
    if (quality.empty()) {
        keys.push_back(*rootKey);
        return true;
    }
    const auto& table = chordTable();
    const auto it = table.find(quality);
    if (it == table.end()) {
        why = "unknown chord quality '" + quality + "'";
        return false;
    }
    std::vector<int> chord;
    for (int iv : it->second) chord.push_back(*rootKey + iv);
    // Each inversion lifts the lowest note by an octave: F3:m7/1 starts as 53, 56, 60, 63 and ends
    // as 56, 60, 63, 65. The sort belongs inside the loop because a lifted note still sits at the
    // front, and the next pass would lift the same one again.
    for (int k = 0; k < inversion; ++k) {
        std::sort(chord.begin(), chord.end());
        chord.front() += 12;
    }
    std::sort(chord.begin(), chord.end());
    keys.insert(keys.end(), chord.begin(), chord.end());
    return true;
}

// "key=value" → true and its two halves.
bool splitOption(const std::string& tok, std::string& key, std::string& value) {
    // Splits at the first '=', so the value may contain further ones, and either half may be
    // empty.
    const size_t eq = tok.find('=');
    if (eq == std::string::npos) return false;
    key = tok.substr(0, eq);
    value = tok.substr(eq + 1);
    return true;
}

// With bars written apart by '|', names the first bar whose length differs from the first bar's.
std::optional<ParseError> unevenBars(const std::vector<size_t>& marks, size_t total, int line) {
    if (marks.empty()) return std::nullopt;
    // marks holds the step count at each bar sign. With marks {4} and 7 steps in total the sizes
    // are 4 and 3, so bar 2 is reported. A bar sign at the very end makes a last bar of 0 steps,
    // which fails as well.
    std::vector<size_t> sizes;
    size_t prev = 0;
    for (size_t m : marks) {
        sizes.push_back(m - prev);
        prev = m;
    }
    sizes.push_back(total - prev);
    for (size_t b = 1; b < sizes.size(); ++b) {
        if (sizes[b] != sizes[0])
            return ParseError{line, "bar " + std::to_string(b + 1) + " has " + std::to_string(sizes[b]) +
                                        " steps, bar 1 has " + std::to_string(sizes[0])};
    }
    return std::nullopt;
}

// "DIRECTIVE VALUE" with VALUE a number in lo..hi.
std::optional<ParseError> oneFloat(const std::vector<std::string>& t, int line, float lo, float hi,
                                   float& out, const std::string& usage) {
    // out takes the number before the range test, so after an error it can hold a refused value.
    // That does no harm to the result, since parsing stops there and the pack is not handed over.
    if (t.size() != 2 || !toFloat(t[1], out) || out < lo || out > hi) return ParseError{line, usage};
    return std::nullopt;
}

std::optional<ParseError> oneInt(const std::vector<std::string>& t, int line, int lo, int hi, int& out,
                                 const std::string& usage) {
    if (t.size() != 2 || !toInt(t[1], out) || out < lo || out > hi) return ParseError{line, usage};
    return std::nullopt;
}

// fx, reverb, chorus and gain mean the same in a group and in a loop.
std::optional<ParseError> sharedDirective(const std::vector<std::string>& t, int line,
                                          std::vector<EffectSpec>& effects, float& reverb, float& chorus,
                                          float& gainDb, bool& handled) {
    const std::string& d = t[0];
    // handled tells the caller whether the name was recognised; without it, success and "not one
    // of mine" would both be an empty result.
    handled = true;
    if (d == "fx") {
        if (t.size() < 2) return ParseError{line, "fx NAME ARGS..."};
        // fx lines add up in file order, while a repeated reverb, chorus or gain replaces the
        // earlier value. The effect's name and arguments are not looked at until finish.
        effects.push_back(EffectSpec{t[1], {t.begin() + 2, t.end()}, line});
    } else if (d == "reverb" || d == "chorus") {
        return oneFloat(t, line, 0.0f, 1.0f, d == "reverb" ? reverb : chorus, d + " 0..1");
    } else if (d == "gain") {
        return oneFloat(t, line, -40.0f, 40.0f, gainDb, "gain DB (-40..40)");
    } else {
        handled = false;
    }
    return std::nullopt;
}

// To be used as parseText does: feed line by line until one fails, then finish, then take once, as
// take moves the pack out. No pointer to the open group or loop is stored, because push_back may
// move the elements; group() and loop() look up the last ones afresh.
class Parser {
public:
    explicit Parser(std::string source) { pack_.sourceFile = std::move(source); }

    std::optional<ParseError> feed(const std::vector<std::string>& t, int line);
    std::optional<ParseError> finish();
    PackRecipe take() { return std::move(pack_); }

private:
    std::optional<ParseError> packDirective(const std::vector<std::string>& t, int line);
    std::optional<ParseError> groupDirective(const std::vector<std::string>& t, int line, bool& handled);
    std::optional<ParseError> loopDirective(const std::vector<std::string>& t, int line, bool& handled);
    std::optional<ParseError> parseInstruments(const std::vector<std::string>& t, int line,
                                               std::vector<InstrumentLayer>& out);
    std::optional<ParseError> parseNotes(const std::vector<std::string>& t, int line);
    static std::optional<ParseError> parseWords(const std::vector<std::string>& t, int line,
                                                std::vector<std::string>& out);
    std::optional<ParseError> parseDrums(const std::vector<std::string>& t, int line);
    int stepsPerBar(size_t steps, int line, std::optional<ParseError>& err);

    GroupRecipe* group() { return pack_.groups.empty() ? nullptr : &pack_.groups.back(); }
    // Also null when a new group has begun but has no loop yet, which is what lets group settings
    // be read again after the loops of the group before.
    LoopRecipe* loop() {
        auto* g = group();
        return (g == nullptr || g->loops.empty()) ? nullptr : &g->loops.back();
    }

    PackRecipe pack_;
};

// Lines that open a scope come first, then the directives a group and a loop share, then those of
// the innermost open scope. packDirective is reached only while there is no group, so pack
// settings have to stand before the first one.
std::optional<ParseError> Parser::feed(const std::vector<std::string>& t, int line) {
    if (t.empty()) return std::nullopt;
    const std::string& d = t[0];
    if (d == "group") {
        if (t.size() < 4 || t.size() > 5) return ParseError{line, "group KEY \"Name\" MARK [#rrggbb]"};
        GroupRecipe g;
        g.key = t[1];
        g.name = t[2];
        g.mark = t[3];
        g.line = line;
        // The pack's value is final by now, because a humanize line after this point is read as
        // the group's own.
        g.humanizeMs = pack_.humanizeMs;
        if (!validName(g.key)) return ParseError{line, "group key must be lower-case letters, digits, _"};
        if (t.size() == 5) {
            std::array<float, 3> rgb{};
            if (!parseColor(t[4], rgb)) return ParseError{line, "colour must be #rrggbb"};
            g.color = {rgb[0], rgb[1], rgb[2], 1.0f};
        }
        pack_.groups.push_back(std::move(g));
        return std::nullopt;
    }
    if (d == "loop") {
        if (group() == nullptr) return ParseError{line, "loop before any group"};
        int bars = 0;
        if (t.size() < 2 || t.size() > 3 || !toInt(t[1], bars))
            return ParseError{line, "loop BARS [\"name\"]"};
        if (bars != 1 && bars != 2 && bars != 4) return ParseError{line, "a loop lasts 1, 2 or 4 bars"};
        LoopRecipe l;
        l.bars = bars;
        l.name = t.size() == 3 ? t[2] : "";
        l.line = line;
        group()->loops.push_back(std::move(l));
        return std::nullopt;
    }
    if (group() != nullptr) {
        bool handled = false;
        LoopRecipe* l = loop();
        GroupRecipe* g = group();
        auto err = l != nullptr
                       ? sharedDirective(t, line, l->effects, l->reverb, l->chorus, l->gainDb, handled)
                       : sharedDirective(t, line, g->effects, g->reverb, g->chorus, g->gainDb, handled);
        if (err || handled) return err;
    }
    // With a loop open, groupDirective is not tried, so a late kit or level is an error and can't
    // change the meaning of loops already read.
    if (loop() != nullptr) {
        bool handled = false;
        auto err = loopDirective(t, line, handled);
        if (err || handled) return err;
        return ParseError{
            line, "unknown directive '" + d + "' in a loop (group settings go before its first loop)"};
    }
    if (group() != nullptr) {
        bool handled = false;
        auto err = groupDirective(t, line, handled);
        if (err || handled) return err;
        return ParseError{line, "unknown directive '" + d + "' in a group"};
    }
    return packDirective(t, line);
}

std::optional<ParseError> Parser::packDirective(const std::vector<std::string>& t, int line) {
    const std::string& d = t[0];
    // Joins the remaining tokens with single blanks, so a title written with or without quotes
    // gives the same text, except that quotes keep runs of blanks. With nothing after the
    // directive the result is empty, which finish refuses for title and genre.
    auto rest = [&]() {
        std::string s;
        for (size_t i = 1; i < t.size(); ++i) s += (i > 1 ? " " : "") + t[i];
        return s;
    };
    if (d == "pack") {
        if (t.size() != 2 || !validName(t[1]))
            return ParseError{line, "pack NAME (lower-case letters, digits, _)"};
        pack_.packName = t[1];
    } else if (d == "title") {
        pack_.title = rest();
    } else if (d == "genre") {
        pack_.genre = rest();
    } else if (d == "key") {
        pack_.key = rest();
    } else if (d == "tempo") {
        return oneInt(t, line, 1, 999, pack_.tempo, "tempo BPM");
    } else if (d == "swing") {
        return oneFloat(t, line, 0.0f, 0.5f, pack_.swing, "swing 0..0.5");
    } else if (d == "humanize") {
        return oneFloat(t, line, 0.0f, 30.0f, pack_.humanizeMs, "humanize MS (0..30)");
    } else if (d == "flags") {
        // A flag is switched on and never off, so several flags lines add up, whereas a repeated
        // title or tempo replaces the earlier one.
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i] == "new")
                pack_.isNew = true;
            else if (t[i] == "hit")
                pack_.isHit = true;
            else if (t[i] == "tutorial")
                pack_.hasTutorial = true;
            else if (t[i] == "update")
                pack_.availableViaUpdate = true;
            else if (t[i] == "small")
                pack_.small = true;
            else
                return ParseError{line, "unknown flag '" + t[i] + "' (new hit tutorial update small)"};
        }
    } else if (d == "tutorialMarks") {
        pack_.tutorialMarks.assign(t.begin() + 1, t.end());
    } else if (d == "availableSince") {
        pack_.availableSince = rest();
    } else if (d == "cover") {
        if (t.size() != 4 || !parseColor(t[1], pack_.coverColors[0]) ||
            !parseColor(t[2], pack_.coverColors[1]))
            return ParseError{line, "cover #rrggbb #rrggbb MOTIF"};
        static const std::set<std::string> motifs = {"rings", "stripes", "grid", "waves",
                                                     "sun",   "rays",    "dots", "blocks"};
        if (!motifs.count(t[3])) return ParseError{line, "unknown cover motif '" + t[3] + "'"};
        pack_.coverMotif = t[3];
    } else {
        return ParseError{line, "unknown directive '" + d + "'"};
    }
    return std::nullopt;
}

std::optional<ParseError> Parser::parseInstruments(const std::vector<std::string>& t, int line,
                                                   std::vector<InstrumentLayer>& out) {
    // A second instrument line replaces the layers of the first, so everything that is to sound
    // together belongs on one line.
    out.clear();
    for (size_t i = 1; i < t.size(); ++i) {
        // BANK:PROGRAM or PROGRAM, then @dB and ^semitones in any order.
        std::string spec = t[i];
        InstrumentLayer layer;
        for (;;) {
            // Peels options off the right-hand end until none is left. 1:30@-3^12 gives transpose
            // 12, then gain -3, and leaves 1:30 for bank 1 and program 30. Without a colon the
            // bank stays 0.
            const size_t at = spec.find_last_of("@^");
            if (at == std::string::npos) break;
            const std::string val = spec.substr(at + 1);
            bool ok = spec[at] == '@' ? toFloat(val, layer.gainDb) : toInt(val, layer.transpose);
            if (!ok) return ParseError{line, "bad instrument option in '" + t[i] + "'"};
            spec = spec.substr(0, at);
        }
        const size_t colon = spec.find(':');
        bool ok = true;
        if (colon == std::string::npos) {
            ok = toInt(spec, layer.program);
        } else {
            ok = toInt(spec.substr(0, colon), layer.bank) && toInt(spec.substr(colon + 1), layer.program);
        }
        if (!ok || layer.program < 0 || layer.program > 127 || layer.bank < 0 || layer.bank > 127)
            return ParseError{line, "instrument [BANK:]PROGRAM[@dB][^semitones], got '" + t[i] + "'"};
        out.push_back(layer);
    }
    if (out.empty()) return ParseError{line, "instrument needs at least one program"};
    return std::nullopt;
}

std::optional<ParseError> Parser::groupDirective(const std::vector<std::string>& t, int line, bool& handled) {
    GroupRecipe& g = *group();
    const std::string& d = t[0];
    handled = true;
    if (d == "kit") {
        if (t.size() != 2 || !DrumKit::knowsKit(t[1])) return ParseError{line, "unknown kit"};
        // loopDirective checks drum names against this kit as the lines are read, so it has to be
        // settled before the group's first loop.
        g.kit = t[1];
    } else if (d == "instrument") {
        return parseInstruments(t, line, g.instruments);
    } else if (d == "level") {
        return oneFloat(t, line, -40.0f, -6.0f, g.levelDb, "level DBFS (-40..-6)");
    } else if (d == "humanize") {
        return oneFloat(t, line, 0.0f, 30.0f, g.humanizeMs, "humanize MS (0..30)");
    } else if (d == "dynamics") {
        return oneFloat(t, line, 3.0f, 40.0f, g.crestDb, "dynamics CREST_DB (3..40)");
    } else if (d == "vel") {
        return oneInt(t, line, 1, 127, g.velocity, "vel 1..127");
    } else if (d == "voice") {
        if (t.size() < 2 || t.size() > 3 || !SpeechSynth::knowsVoice(t[1]))
            return ParseError{line, "voice slt|kal [shift=0.5..2]"};
        g.speechVoice = t[1];
        std::string k, v;
        // The tests run from left to right, and toFloat writes formantShift before its range is
        // tested. Without the option the shift keeps its value, 1 by default.
        if (t.size() == 3 && (!splitOption(t[2], k, v) || k != "shift" || !toFloat(v, g.formantShift) ||
                              g.formantShift < 0.5f || g.formantShift > 2.0f))
            return ParseError{line, "voice slt|kal [shift=0.5..2]"};
    } else if (d == "words") {
        return parseWords(t, line, g.words);
    } else {
        handled = false;
    }
    return std::nullopt;
}

std::optional<ParseError> Parser::loopDirective(const std::vector<std::string>& t, int line, bool& handled) {
    LoopRecipe& l = *loop();
    const std::string& d = t[0];
    handled = true;
    // The fixed words are matched before drum voices, so a voice with the same name as one of them
    // could be reached only as "kit:voice".
    if (d == "notes") return parseNotes(t, line);
    if (d == "instrument") return parseInstruments(t, line, l.instruments);
    if (d == "words") return parseWords(t, line, l.words);
    if (d == "source") {
        if (t.size() < 2 || t.size() > 4) return ParseError{line, "source noise|crackle [AMOUNT] [gain=DB]"};
        SourceSpec s;
        s.kind = t[1];
        if (s.kind != "noise" && s.kind != "crackle")
            return ParseError{line, "unknown source '" + s.kind + "'"};
        // Amount and gain may come in either order: source noise 0.3 gain=-12 gives amount 0.3 and
        // gainDb -12. With the kind alone they stay at 1 and 0.
        for (size_t i = 2; i < t.size(); ++i) {
            if (t[i].rfind("gain=", 0) == 0) {
                if (!toFloat(t[i].substr(5), s.gainDb)) return ParseError{line, "bad gain"};
            } else if (!toFloat(t[i], s.amount) || s.amount < 0) {
                return ParseError{line, "bad source amount"};
            }
        }
        l.sources.push_back(s);
        return std::nullopt;
    }
    // A drum voice of the group's kit, or "kit:voice".
    const GroupRecipe& g = *group();
    // A kit named before the colon replaces the group's for this line, so "kit:voice" works even
    // in a group that has no kit of its own.
    std::string kit = g.kit;
    std::string voice = d;
    const size_t colon = d.find(':');
    if (colon != std::string::npos) {
        kit = d.substr(0, colon);
        voice = d.substr(colon + 1);
    }
    if (!kit.empty() && DrumKit::knowsKit(kit) && DrumKit::knowsVoice(kit, voice)) return parseDrums(t, line);
    // The pair was not found, and this picks the message. An unknown kit, and a drum name this kit
    // lacks, get texts of their own. Anything else, such as a mistyped word or a bare drum name in
    // a group without a kit, goes back unhandled, and feed reports an unknown directive.
    if (colon != std::string::npos || !g.kit.empty()) {
        if (!DrumKit::knowsKit(kit)) return ParseError{line, "unknown kit '" + kit + "'"};
        if (DrumKit::isVoiceName(voice)) return ParseError{line, "kit '" + kit + "' has no '" + voice + "'"};
    }
    handled = false;
    return std::nullopt;
}

std::optional<ParseError> Parser::parseWords(const std::vector<std::string>& t, int line,
                                             std::vector<std::string>& out) {
    // Replaces the words of an earlier line in the same group or loop, and one refused word fails
    // the whole line.
    out.assign(t.begin() + 1, t.end());
    if (out.empty()) return ParseError{line, "words WORD... (letters and apostrophes)"};
    for (const std::string& w : out) {
        if (!SpeechSynth::validWord(w)) return ParseError{line, "'" + w + "' is not a word flite can sing"};
    }
    return std::nullopt;
}

// Finds the grid that fills the open loop exactly: 16 steps are 16 a bar in a 1-bar loop, 8 in a
// 2-bar loop and 4 in a 4-bar loop. At most one grid can fit, and a line with no steps fits none.
// On failure err is set and 0 returned, so callers must test err before going on. A loop must be
// open.
int Parser::stepsPerBar(size_t steps, int line, std::optional<ParseError>& err) {
    const int bars = loop()->bars;
    static const int allowed[] = {4, 8, 12, 16, 24, 32};
    for (int a : allowed) {
        if (steps == static_cast<size_t>(a * bars)) return a;
    }
    err = ParseError{line, std::to_string(steps) + " steps do not fill " + std::to_string(bars) +
                               " bar(s) at 4, 8, 12, 16, 24 or 32 steps a bar"};
    return 0;
}

std::optional<ParseError> Parser::parseNotes(const std::vector<std::string>& t, int line) {
    NoteLine nl;
    nl.line = line;
    // One pass gathers steps and options and a second makes the notes, so vel, gate, oct and nudge
    // hold for the whole line wherever they stand in it. The velocity starts from the group's.
    int velocity = group()->velocity;
    int octave = 0;
    std::vector<std::string> steps;
    std::vector<size_t> barMarks;  // step counts at each '|'

    for (size_t i = 1; i < t.size(); ++i) {
        const std::string& tok = t[i];
        // Here a bar sign has to be a token of its own, with blanks round it; in a drum line it
        // may touch the steps.
        if (tok == "|") {
            barMarks.push_back(steps.size());
            continue;
        }
        std::string k, v;
        if (splitOption(tok, k, v)) {
            // Stays false for an unknown name as well, so a misspelt option and a value out of
            // range get the same message.
            bool ok = false;
            if (k == "vel")
                ok = toInt(v, velocity) && velocity >= 1 && velocity <= 127;
            else if (k == "gate")
                ok = toFloat(v, nl.gate) && nl.gate > 0 && nl.gate <= 1;
            else if (k == "oct")
                ok = toInt(v, octave) && std::abs(octave) <= 3;
            else if (k == "nudge")
                ok = toFloat(v, nl.nudgeMs) && std::fabs(nl.nudgeMs) <= 60;
            if (!ok) return ParseError{line, "bad option '" + tok + "' (vel gate oct nudge)"};
            continue;
        }
        steps.push_back(tok);
    }
    // Runs before the grid is worked out because it can name the uneven bar, where stepsPerBar
    // sees just the total.
    if (auto bad = unevenBars(barMarks, steps.size(), line)) return bad;
    std::optional<ParseError> err;
    nl.stepsPerBar = stepsPerBar(steps.size(), line, err);
    if (err) return err;
    // Holds indices, not pointers, since nl.notes may move its elements as it grows.
    std::vector<size_t> open;  // notes of the chord currently held
    // In a 1-bar loop the steps C4 - . E4! give key 60 at step 0 with length 2, a rest, and key 64
    // at step 3, struck at 120 if the line's velocity is 96.
    for (size_t s = 0; s < steps.size(); ++s) {
        std::string tok = steps[s];
        if (tok == "-") {
            if (open.empty())
                return ParseError{line, "'-' at step " + std::to_string(s + 1) + " holds nothing"};
            for (size_t idx : open) nl.notes[idx].length += 1.0;
            continue;
        }
        // Comes before the test for a rest, so a '-' right after '.' is an error and can't
        // lengthen a note that has already ended.
        open.clear();
        if (tok == ".") continue;
        // The sign at the end of a step covers its whole chord: both notes of C3+G3! are louder.
        // The limits keep the result in 1..127, so velocity 110 with ! gives 127, not 134, and
        // velocity 20 with ' gives 1.
        int vel = velocity;
        if (tok.back() == '!') {
            vel = std::min(127, velocity + 24);
            tok.pop_back();
        } else if (tok.back() == '\'') {
            vel = std::max(1, velocity - 30);
            tok.pop_back();
        }
        std::vector<int> keys;
        std::string part;
        std::stringstream ss(tok);
        while (std::getline(ss, part, '+')) {
            std::string why;
            if (!parseNoteSpec(part, keys, why)) return ParseError{line, why};
        }
        for (int k : keys) {
            // The range is tested after the shift because each note name may be valid by itself:
            // G9 is 127, but oct=1 or a major chord on it goes past the top.
            const int key = k + 12 * octave;
            if (key < 0 || key > 127) return ParseError{line, "note out of range in '" + tok + "'"};
            open.push_back(nl.notes.size());
            nl.notes.push_back(NoteEvent{static_cast<double>(s), 1.0, key, vel});
        }
    }
    if (nl.notes.empty()) return ParseError{line, "notes line without notes"};
    loop()->notes.push_back(std::move(nl));
    return std::nullopt;
}

std::optional<ParseError> Parser::parseDrums(const std::vector<std::string>& t, int line) {
    const GroupRecipe& g = *group();
    DrumLine dl;
    dl.line = line;
    const size_t colon = t[0].find(':');
    // loopDirective has already found this kit and voice. The resolved kit is stored with the
    // line, so a reader of the line need not go back to the group.
    dl.kit = colon == std::string::npos ? g.kit : t[0].substr(0, colon);
    dl.voice = colon == std::string::npos ? t[0] : t[0].substr(colon + 1);
    int velocity = g.velocity;
    std::string steps;
    std::vector<size_t> barMarks;
    for (size_t i = 1; i < t.size(); ++i) {
        const std::string& tok = t[i];
        std::string k, v;
        if (splitOption(tok, k, v)) {
            bool ok = false;
            if (k == "vel")
                ok = toInt(v, velocity) && velocity >= 1 && velocity <= 127;
            else if (k == "gain")
                ok = toFloat(v, dl.gainDb);
            else if (k == "pan")
                ok = toFloat(v, dl.pan) && std::fabs(dl.pan) <= 1;
            else if (k == "nudge")
                ok = toFloat(v, dl.nudgeMs) && std::fabs(dl.nudgeMs) <= 60;
            else if (k == "tune")
                ok = toInt(v, dl.tune) && std::abs(dl.tune) <= 24;
            if (!ok) return ParseError{line, "bad option '" + tok + "' (vel gain pan nudge tune)"};
            continue;
        }
        // Each character is a step and the tokens are simply joined, so "x... x..." reads the same
        // as "x...x..." and blanks are free for layout.
        for (char c : tok) {
            if (c == '|') {
                barMarks.push_back(steps.size());
                continue;
            }
            if (std::string_view("xXo.-rt").find(c) == std::string_view::npos)
                return ParseError{line, std::string("unknown step '") + c + "' (x X o r t . -)"};
            steps.push_back(c);
        }
    }
    if (auto bad = unevenBars(barMarks, steps.size(), line)) return bad;
    std::optional<ParseError> err;
    dl.stepsPerBar = stepsPerBar(steps.size(), line, err);
    if (err) return err;
    for (size_t s = 0; s < steps.size(); ++s) {
        const char c = steps[s];
        // Here '-' is a rest just like '.', with no holding as in a notes line. Both still count
        // as steps, so they matter for the grid.
        if (c == '.' || c == '-') continue;
        DrumHit h;
        h.step = static_cast<int>(s);
        // At velocity 96, x plays at 96, X at 124 and o at 48. At 110 the X stops at 127, and at 1
        // the integer half, 0, is lifted to 1. r and t keep the plain velocity.
        h.velocity = c == 'X'   ? std::min(127, velocity + 28)
                     : c == 'o' ? std::max(1, velocity / 2)
                                : velocity;
        h.repeats = c == 'r' ? 2 : c == 't' ? 3 : 1;
        dl.hits.push_back(h);
    }
    loop()->drums.push_back(std::move(dl));
    return std::nullopt;
}

std::optional<ParseError> Parser::finish() {
    const PackRecipe& p = pack_;
    if (p.packName.empty()) return ParseError{1, "missing 'pack NAME'"};
    if (p.title.empty()) return ParseError{1, "missing 'title'"};
    if (p.genre.empty()) return ParseError{1, "missing 'genre'"};
    if (p.tempo <= 0) return ParseError{1, "missing 'tempo'"};
    // barLengthMs and barFrames divide as integers, and this keeps both exact. Tempo 120 gives
    // 2000 ms and 88200 frames; 128 gives 1875 ms but 82687.5 frames and is refused. The test
    // above has to come first, as it keeps a zero tempo out of these divisions.
    if (240000 % p.tempo != 0 || 10584000 % p.tempo != 0)
        return ParseError{1, "tempo " + std::to_string(p.tempo) +
                                 " does not give a bar of whole milliseconds and whole frames at 44100 Hz"};
    if (p.groups.size() < 5 || p.groups.size() > 8)
        return ParseError{1, "a pack has 5 to 8 groups, this one " + std::to_string(p.groups.size())};
    std::set<std::string> keys;
    std::set<std::string> marks;
    for (const GroupRecipe& g : p.groups) {
        // insert tests and records in one go, so the later of two equal groups is the one
        // reported. The marks gathered the same way are used again below for the tutorial.
        if (!keys.insert(g.key).second) return ParseError{g.line, "group key '" + g.key + "' used twice"};
        if (g.mark.empty() || !marks.insert(g.mark).second)
            return ParseError{g.line, "group mark '" + g.mark + "' empty or used twice"};
        if (g.loops.size() < 4 || g.loops.size() > 10)
            return ParseError{
                g.line, "a group has 4 to 10 loops, '" + g.key + "' has " + std::to_string(g.loops.size())};
        for (const EffectSpec& e : g.effects) {
            if (std::string why = EffectChain::check(e); !why.empty()) return ParseError{e.line, why};
        }
        for (const LoopRecipe& l : g.loops) {
            for (const EffectSpec& e : l.effects) {
                if (std::string why = EffectChain::check(e); !why.empty()) return ParseError{e.line, why};
            }
            if (l.bars != 1 && l.bars != 2 && l.bars != 4)
                return ParseError{l.line, "a loop lasts 1, 2 or 4 bars"};
            if (l.drums.empty() && l.notes.empty() && l.sources.empty())
                return ParseError{l.line, "loop has no drums, notes or source"};
            // Notes can be played by the loop's instruments, the group's or the group's voice, so
            // this fails only if all three are absent; words depend on the voice alone.
            if (!l.notes.empty() && l.instruments.empty() && g.instruments.empty() && g.speechVoice.empty())
                return ParseError{l.line, "notes but no instrument or voice in the loop or its group"};
            if (!l.words.empty() && g.speechVoice.empty())
                return ParseError{l.line, "words but no voice in the group"};
        }
    }
    // Flag and marks have to agree both ways: with the flag, two marks that belong to groups;
    // without it, none.
    if (p.hasTutorial) {
        if (p.tutorialMarks.size() != 2) return ParseError{1, "a tutorial pack names two tutorialMarks"};
        for (const std::string& m : p.tutorialMarks) {
            if (!marks.count(m)) return ParseError{1, "tutorial mark '" + m + "' is no group's mark"};
        }
    } else if (!p.tutorialMarks.empty()) {
        return ParseError{1, "tutorialMarks without the 'tutorial' flag"};
    }
    if (p.availableViaUpdate && p.availableSince.empty())
        return ParseError{1, "an 'update' pack needs an availableSince text"};
    return std::nullopt;
}

}  // namespace

// C4 is 60 and octave numbers change at C, so A4 is (4 + 1) * 12 + 9 = 69. The letter may be in
// either case, but a flat is a small b: bb3 is B flat, 58. An accidental moves the key without
// changing the octave number, so Cb4 is 59. The result is empty for a malformed name or a key
// outside 0..127, such as A9 (129).
std::optional<int> RecipeParser::noteNumber(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int key = base[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++key;
        ++i;
    } else if (name[i] == 'b') {
        --key;
        ++i;
    }
    if (i >= name.size()) return std::nullopt;
    int octave = 0;
    const std::string rest(name.substr(i));
    if (!toInt(rest, octave) || octave < -1 || octave > 9) return std::nullopt;
    const int midi = (octave + 1) * 12 + key;
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

RecipeParser::Result RecipeParser::parseText(std::string_view text, const std::string& sourceName) {
    Result r;
    Parser parser(sourceName);
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the numbers in messages match the
        // text.
        ++lineNo;
        // getline removes just the line feed, so a Windows line ending leaves its carriage return
        // here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        // A line whose first visible character is # is a comment even without a blank after it,
        // unlike a # further along a line.
        if (first == std::string::npos || raw[first] == '#') continue;
        std::optional<ParseError> err;
        const auto tokens = tokenize(raw, lineNo, err);
        if (!err) err = parser.feed(tokens, lineNo);
        if (err) {
            r.error = sourceName + ":" + std::to_string(err->line) + ": " + err->text;
            return r;
        }
    }
    if (auto err = parser.finish()) {
        r.error = sourceName + ":" + std::to_string(err->line) + ": " + err->text;
        return r;
    }
    // Moved out only after finish has passed, so a result with an error carries a default pack,
    // never a half-read one.
    r.pack = parser.take();
    r.ok = true;
    return r;
}

RecipeParser::Result RecipeParser::parseFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Result r;
        r.error = file.string() + ": cannot read";
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Messages from parsing carry the bare file name, while the error above for a file that can't
    // be opened gives the path as it was passed in.
    return parseText(ss.str(), file.filename().string());
}

}  // namespace vz::tools
