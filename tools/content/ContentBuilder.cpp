#include "content/ContentBuilder.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "content/ArtPainter.h"
#include "content/AudioFile.h"
#include "content/CatalogWriter.h"
#include "content/DrumKit.h"
#include "content/KeyChecker.h"
#include "content/KickTuner.h"
#include "content/Leveller.h"
#include "content/LoopAnalyzer.h"
#include "content/LoopFinisher.h"
#include "content/LoopRenderer.h"
#include "content/LoudnessMeter.h"
#include "content/Mp3Encoder.h"
#include "content/OggVorbisWriter.h"
#include "content/PackChecker.h"
#include "content/PackFigures.h"
#include "content/ParallelRunner.h"
#include "content/PreviewMixer.h"
#include "content/Random.h"
#include "content/RecipeParser.h"
#include "content/SoundFontSynth.h"
#include "content/TruePeak.h"
#include "content/VoiceChecker.h"
#include "platform/core/Log.h"

namespace vz::tools {

namespace fs = std::filesystem;
using vz::platform::Log;

namespace {

constexpr const char* MARKER = ".vesmira-content";
constexpr float LOOP_CEILING_DB = -1.0f;
constexpr float MIX_CEILING_DB = -1.0f;
// 95 % of the random fills a grid can hold stay under full scale.
constexpr float FILL_CEILING_DB = 0.0f;
// Decoding raises peaks: levels are set this far under the ceilings, and a pack whose decoded
// files still go over is turned down by the excess and this step, at most a few times.
constexpr float CODEC_MARGIN_DB = 0.5f;
constexpr float RETRIM_STEP_DB = 0.1f;
constexpr int MAX_RETRIMS = 3;
// One phone speaker plays the mono sum: no loop may lose much of itself there.
constexpr float MIN_CORRELATION = -0.2f;
constexpr float MAX_MONO_LOSS_DB = 3.0f;
// The loops of a group sit at one integrated loudness, give or take this.
constexpr double MAX_GROUP_SPREAD_LU = 3.0;
// Percussion keeps its punch: the limiter takes at most this off an attack, and vinyl clicks
// stand this far over the hiss after them.
constexpr float MAX_ATTACK_LOSS_DB = 3.0f;
constexpr float MIN_CLICK_PROMINENCE_DB = 15.0f;
// Vocal chops: sung, not recited. A note's pitch moves (glides, vibrato) by at least this much
// (the standard deviation of its track; the median of a pack's loops by the second figure), the
// effects take at most this much off the consonants' rise over what sounds before them (the mean
// of a loop's notes; a consonant rising 15 dB over what precedes it stands clear), and the voice
// reaches this high (a loop's top end, the median of a pack's). Every pack sings three rhythms no other pack
// has.
constexpr double MIN_PITCH_MOVEMENT_CENTS = 12.0;
constexpr double MIN_PACK_PITCH_MOVEMENT_CENTS = 25.0;
constexpr double MAX_CONSONANT_LOSS_DB = 6.0;
constexpr double FULL_RISE_DB = 15.0;
constexpr double MIN_TOP_END_HZ = 6000.0;
constexpr double MIN_PACK_TOP_END_HZ = 8000.0;
constexpr int MIN_OWN_RHYTHMS = 3;
// A kick's boom this far from the key's root or fifth beats against the bass line.
constexpr double MAX_KICK_OFF_SEMITONES = 0.4;
// A pack whose dense arrangement needs more trim than this has group levels set too hot: its loops
// would end up quieter than the other packs'.
constexpr float MAX_PACK_TRIM_DB = 12.0f;
// Loops of one group correlating this much are near copies: a user hears the same loop twice.
constexpr double NEAR_COPY_CORRELATION = 0.8;
// Loops of one group whose band envelopes correlate this much rise and fall alike: the same loop
// to a listener, whatever their waveforms.
constexpr double SAME_ENVELOPE = 0.9;
// Every pack's preview at one loudness, so the catalogue does not jump from one to the next.
constexpr double PREVIEW_LUFS = -14.0;
constexpr double PREVIEW_TOLERANCE_LU = 0.5;
constexpr float PREVIEW_MAX_LIMIT_DB = 12.0f;
// Measured on the MP3: aimed this close, with this much headroom to begin with, a few rounds.
constexpr double PREVIEW_AIM_LU = 0.2;
// What the MP3 encoder usually takes off the loudness (its low-pass): aimed over by this at first,
// so one round mostly does.
constexpr double PREVIEW_MP3_LOSS_LU = 0.45;
constexpr float PREVIEW_CODEC_MARGIN_DB = 0.5f;
constexpr int PREVIEW_ROUNDS = 4;
// A loop this quiet after levelling is as good as silent: a tile that plays nothing.
constexpr float SILENT_LOOP_DB = -45.0f;

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Collects the first error of many threads.
class FirstError {
public:
    // The first message that is not empty stays and later ones are dropped. failed_ is set even
    // for an empty message, so a failure without text still stops the build.
    void set(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (text_.empty()) text_ = e;
        failed_ = true;
    }
    // Reads the atomic without the mutex, so jobs can ask cheaply before they start work.
    bool failed() const { return failed_; }
    std::string text() {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::string text_;
    std::atomic<bool> failed_{false};
};

struct PackWork {
    PackRecipe recipe;
    std::vector<std::vector<StereoBuffer>> loops;
    std::vector<std::vector<LoopAnalyzer::Stats>> stats;
    Leveller::Report level;
    StereoBuffer preview;
    PreviewMixer::Levelled previewLevel;
    struct {
        double lufs = 0;  // the MP3 as shipped, decoded
        float truePeakDb = 0;
        int rounds = 0;
    } previewShipped;
    double closestPair = 0;                        // highest correlation of two loops of one group
    double closestEnvelope = 0;                    // highest envelope similarity of two loops of one group
    PackFigures::Figures rendered;                 // before encoding
    PackFigures::Figures shipped;                  // the files as shipped, decoded
    std::vector<std::vector<float>> finalPeaks;    // true peaks of the loops as encoded
    std::vector<std::vector<float>> attackLossDb;  // what the limiter took off the attacks
    std::vector<std::vector<std::vector<size_t>>> kickOnsets;  // frames where each loop's kicks start
    std::vector<std::vector<double>> kickVoiceHz;              // and the pitch their voice is tuned to
    std::vector<std::vector<double>> kickAloneHz;              // their kicks alone, through the effects
    // Voice loops: how much the sung pitch moves in a note, what the effects take off the
    // consonants (NAN: played backwards, not measured) and where the top end stops.
    struct Voice {
        bool sung = false;
        double pitchCents = 0;
        double consonantLossDb = 0;
        double topEndHz = 0;
    };
    std::vector<std::vector<Voice>> voice;
    int ownRhythms = 0;  // voice loops whose rhythm no other pack has
    int retrims = 0;     // rounds of trim the decoded peaks asked for
    float retrimDb = 0;
};

uint64_t fillSeed(const PackRecipe& pack) { return Random::hash(pack.packName + "/fills"); }

// Loops of vinyl crackle alone (no notes, no drums): their clicks must stand out of the hiss. And
// where every loop's kicks start, to hear them against the key.
PackFigures::Marks marks(const PackWork& pw) {
    PackFigures::Marks out;
    out.key = pw.recipe.key;
    out.kickOnsets = pw.kickOnsets;
    out.kickVoiceHz = pw.kickVoiceHz;
    for (const GroupRecipe& g : pw.recipe.groups) {
        out.crackle.emplace_back();
        for (const LoopRecipe& l : g.loops) {
            bool crackle = l.notes.empty() && l.drums.empty() && !l.sources.empty();
            bool any = false;
            for (const SourceSpec& src : l.sources) any = any || src.kind == "crackle";
            out.crackle.back().push_back(crackle && any);
        }
    }
    return out;
}

// The middle RMS of all loops of a pack, each loop counting once whatever its group. An even count
// takes the upper of the two middle values: with four levels, index 2 is the third smallest. No
// loops give 0.
float medianLoopRms(const std::vector<std::vector<StereoBuffer>>& groups) {
    std::vector<float> levels;
    for (const auto& g : groups) {
        for (const StereoBuffer& l : g) levels.push_back(l.rms());
    }
    if (levels.empty()) return 0;
    std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

// Indexes rather than pointers: pack into run's list of PackWork, group and loop into that pack's
// recipe and its loops and stats.
struct LoopJob {
    size_t pack;
    size_t group;
    size_t loop;
};

// The name of a loop in messages, counted from one: loop 0 of group drums, named Intro, gives
// drums/1 "Intro", and without a name just drums/1.
std::string loopName(const PackRecipe& pack, size_t group, size_t loop) {
    const GroupRecipe& g = pack.groups[group];
    const std::string& name = g.loops[loop].name;
    return g.key + "/" + std::to_string(loop + 1) + (name.empty() ? "" : " \"" + name + "\"");
}

std::string dbText(float linear) {
    char b[32];
    std::snprintf(b, sizeof b, "%+.1f dBFS", static_cast<double>(LoopAnalyzer::toDb(linear)));
    return b;
}

// Empty when every loop of every group is distinct from the others of its group; `closest` gets the
// highest correlation of two loops of one group.
std::string nearCopyFailure(const PackRecipe& pack, const PackChecker::Groups& loops, unsigned threads,
                            double& closest, double& closestEnvelope) {
    const auto pairs = PackChecker::nearCopies(loops, -1.0, threads);
    std::vector<PackChecker::NearCopy> copies;
    closest = 0;
    closestEnvelope = 0;
    for (const auto& p : pairs) {
        closest = std::max(closest, p.correlation);
        closestEnvelope = std::max(closestEnvelope, p.envelope);
        if (p.correlation >= NEAR_COPY_CORRELATION || p.envelope >= SAME_ENVELOPE) copies.push_back(p);
    }
    if (copies.empty()) return {};
    std::string e = pack.sourceFile + ": loops too alike (a user hears the same loop twice):";
    for (const auto& c : copies) {
        char r[64];
        std::snprintf(r, sizeof r, "waveforms %.2f, envelopes %.2f", c.correlation, c.envelope);
        e += " " + loopName(pack, c.group, c.a) + " ~ " + loopName(pack, c.group, c.b) + " (" + r + ");";
    }
    e.pop_back();
    return e;
}

// Loops of a group whose recipes say the same thing (a noise source rendered twice with other
// seeds sounds the same even where the waveforms do not correlate).
std::string identicalRecipeFailure(const PackRecipe& pack) {
    const auto same = PackChecker::identicalRecipes(pack);
    if (same.empty()) return {};
    std::string e = pack.sourceFile + ": loops with the same recipe:";
    for (const auto& [g, a, b] : same) e += " " + loopName(pack, g, a) + " = " + loopName(pack, g, b) + ";";
    e.pop_back();
    return e;
}

// Explains a pack that Leveller found too loud, naming the loops of its dense arrangement so that
// the recipe's author knows which group levels to lower.
std::string denseFailure(const PackRecipe& pack, const Leveller::Report& level) {
    std::string e = pack.sourceFile + ": two loops of every group together peak at " +
                    dbText(level.densePeakBefore) + " at the groups' levels, more than the pack may be " +
                    "trimmed to stay under the mix ceiling; lower the levels of the loudest groups. Loops:";
    for (size_t g = 0; g < level.dense.loops.size(); ++g) {
        const auto [a, b] = level.dense.loops[g];
        if (g >= pack.groups.size() || pack.groups[g].loops.empty()) continue;
        e += " " + loopName(pack, g, a);
        // A group can have the same loop as both of its picks; it is then named once.
        if (b != a) e += ", " + loopName(pack, g, b);
        e += ";";
    }
    e.pop_back();
    return e;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double dbOf(float linear) { return static_cast<double>(LoopAnalyzer::toDb(linear)); }

// The figures of the pack's checks, before encoding and on the shipped files decoded.
std::vector<std::string> checkLines(const PackWork& pw) {
    std::vector<std::string> out;
    char line[400];
    const PackFigures::Figures& a = pw.rendered;
    const PackFigures::Figures& d = pw.shipped;
    float raised = -100.0f;
    int raisedOver1 = 0;
    std::string widestGroup;
    for (size_t g = 0; g < d.loops.size(); ++g) {
        if (d.spreadLu[g] >= d.widestSpreadLu) widestGroup = pw.recipe.groups[g].key;
        for (size_t l = 0; l < d.loops[g].size(); ++l) {
            const float up =
                LoopAnalyzer::toDb(d.loops[g][l].truePeak) - LoopAnalyzer::toDb(pw.finalPeaks[g][l]);
            raised = std::max(raised, up);
            raisedOver1 += up > 1.0f ? 1 : 0;
        }
    }
    std::snprintf(
        line, sizeof line,
        "  before encoding: dense mix %.2f dBTP, fills p95 %.2f dBTP (worst %.2f, %.0f%% over 0 dBFS), "
        "loudest loop %.2f dBTP, loudness spread %.2f LU, lowest L/R correlation %.2f, largest mono "
        "loss %.2f dB",
        dbOf(a.densePeak), dbOf(a.fills.p95), dbOf(a.fills.worst), a.fills.overFullScale * 100,
        dbOf(a.loudestLoop), a.widestSpreadLu, static_cast<double>(a.lowestCorrelation),
        static_cast<double>(a.largestMonoLossDb));
    out.push_back(line);
    std::snprintf(
        line, sizeof line,
        "  decoded: dense mix %.2f dBTP, fills p95 %.2f dBTP (worst %.2f, %.0f%% over 0 dBFS), loudest "
        "loop %.2f dBTP, codec raised peaks by up to %.2f dB (%d loops over 1 dB), loudness spread "
        "%.2f LU (%s), lowest L/R correlation %.2f, largest mono loss %.2f dB, clicking seams %d, "
        "retrims %d (%.1f dB)",
        dbOf(d.densePeak), dbOf(d.fills.p95), dbOf(d.fills.worst), d.fills.overFullScale * 100,
        dbOf(d.loudestLoop), static_cast<double>(raised), raisedOver1, d.widestSpreadLu, widestGroup.c_str(),
        static_cast<double>(d.lowestCorrelation), static_cast<double>(d.largestMonoLossDb), d.clicks,
        pw.retrims, static_cast<double>(pw.retrimDb));
    out.push_back(line);
    float attack = 0;
    for (const auto& g : pw.attackLossDb) {
        for (float loss : g) attack = std::max(attack, loss);
    }
    char clicks[120] = "no crackle loops";
    if (a.lowestClickProminenceDb != 0)
        std::snprintf(
            clicks, sizeof clicks, "vinyl clicks over the hiss after them %.1f dB (decoded %.1f dB)",
            static_cast<double>(a.lowestClickProminenceDb), static_cast<double>(d.lowestClickProminenceDb));
    std::snprintf(line, sizeof line, "  transients: largest attack loss to the limiter %.2f dB; %s",
                  static_cast<double>(attack), clicks);
    out.push_back(line);
    double alone = 0;
    int kicked = 0;
    for (size_t g = 0; g < pw.kickAloneHz.size(); ++g) {
        for (size_t l = 0; l < pw.kickAloneHz[g].size(); ++l) {
            if (pw.kickOnsets[g][l].empty()) continue;
            ++kicked;
            const double off = KickTuner::semitonesToKey(pw.kickAloneHz[g][l], pw.recipe.key);
            if (std::fabs(off) > std::fabs(alone)) alone = off;
        }
    }
    std::vector<double> cents, rises, tops;
    for (const auto& g : pw.voice) {
        for (const PackWork::Voice& v : g) {
            if (!v.sung) continue;
            cents.push_back(v.pitchCents);
            if (!std::isnan(v.consonantLossDb)) rises.push_back(v.consonantLossDb);
            tops.push_back(v.topEndHz);
        }
    }
    if (!cents.empty()) {
        std::snprintf(
            line, sizeof line,
            "  vocal chops (%d loops, %d rhythms of this pack's own): pitch moves %.1f cents a note "
            "(median; least %.1f), the effects take %.1f dB off the consonants' rise (most %.1f; "
            "backwards loops not measured), top end %.0f Hz (lowest %.0f)",
            static_cast<int>(cents.size()), pw.ownRhythms, medianOf(cents),
            *std::min_element(cents.begin(), cents.end()), rises.empty() ? 0.0 : medianOf(rises),
            rises.empty() ? 0.0 : *std::max_element(rises.begin(), rises.end()), medianOf(tops),
            *std::min_element(tops.begin(), tops.end()));
        out.push_back(line);
    }
    std::snprintf(line, sizeof line,
                  "  kicks (%d loops): furthest from a root or fifth of %s %+.2f semitones alone through "
                  "the loops' effects, %+.2f in the loops, %+.2f decoded",
                  kicked, pw.recipe.key.c_str(), alone, a.worstKickOffSemitones, d.worstKickOffSemitones);
    out.push_back(line);
    return out;
}

// Empty when the pack's vocal chops are sung as they should be, else which loops are not and why.
std::string voiceFailure(const PackWork& pw) {
    const PackRecipe& r = pw.recipe;
    std::string e;
    std::vector<double> cents, tops;
    char why[240];
    for (size_t g = 0; g < pw.voice.size(); ++g) {
        for (size_t l = 0; l < pw.voice[g].size(); ++l) {
            const PackWork::Voice& v = pw.voice[g][l];
            if (!v.sung) continue;
            cents.push_back(v.pitchCents);
            tops.push_back(v.topEndHz);
            if (v.pitchCents < MIN_PITCH_MOVEMENT_CENTS) {
                std::snprintf(why, sizeof why, " %s sings flat (its pitch moves %.1f cents a note);",
                              loopName(r, g, l).c_str(), v.pitchCents);
                e += why;
            }
            if (!std::isnan(v.consonantLossDb) && v.consonantLossDb > MAX_CONSONANT_LOSS_DB) {
                std::snprintf(why, sizeof why,
                              " %s hides its consonants under its effects (they rise %.1f dB less than dry);",
                              loopName(r, g, l).c_str(), v.consonantLossDb);
                e += why;
            }
            if (v.topEndHz < MIN_TOP_END_HZ) {
                std::snprintf(why, sizeof why, " %s is dull (its top end stops at %.0f Hz);",
                              loopName(r, g, l).c_str(), v.topEndHz);
                e += why;
            }
        }
    }
    if (!cents.empty() && medianOf(cents) < MIN_PACK_PITCH_MOVEMENT_CENTS) {
        std::snprintf(why, sizeof why, " its vocal chops sing flat (their pitch moves %.1f cents a note);",
                      medianOf(cents));
        e += why;
    }
    if (!tops.empty() && medianOf(tops) < MIN_PACK_TOP_END_HZ) {
        std::snprintf(why, sizeof why, " its vocal chops are dull (their top end stops at %.0f Hz);",
                      medianOf(tops));
        e += why;
    }
    if (!cents.empty() && pw.ownRhythms < MIN_OWN_RHYTHMS) {
        std::snprintf(why, sizeof why, " its vocal chops sing %d rhythm%s no other pack has (at least %d);",
                      pw.ownRhythms, pw.ownRhythms == 1 ? "" : "s", MIN_OWN_RHYTHMS);
        e += why;
    }
    if (e.empty()) return e;
    e.pop_back();
    return r.sourceFile + ":" + e;
}

std::string shippedFailure(const PackWork& pw) {
    std::string e;
    const PackRecipe& r = pw.recipe;
    for (size_t g = 0; g < pw.shipped.loops.size(); ++g) {
        for (size_t l = 0; l < pw.shipped.loops[g].size(); ++l) {
            const PackFigures::Loop& m = pw.shipped.loops[g][l];
            char why[240];
            if (m.image.correlation < MIN_CORRELATION || m.image.monoLossDb > MAX_MONO_LOSS_DB) {
                std::snprintf(why, sizeof why, " (L/R correlation %.2f, mono sum %.1f dB down);",
                              static_cast<double>(m.image.correlation),
                              static_cast<double>(m.image.monoLossDb));
                e += " " + loopName(r, g, l) + " is not mono-safe once decoded" + why;
            }
            if (m.stats.click) e += " " + loopName(r, g, l) + " clicks at its seam once decoded;";
        }
        for (size_t l = 0; l < pw.shipped.loops[g].size(); ++l) {
            char why[240];
            if (pw.attackLossDb[g][l] > MAX_ATTACK_LOSS_DB) {
                std::snprintf(why, sizeof why, " %s loses %.1f dB of its attacks to the limiter;",
                              loopName(r, g, l).c_str(), static_cast<double>(pw.attackLossDb[g][l]));
                e += why;
            }
            if (!pw.kickOnsets[g][l].empty()) {
                // The kicks alone through the loop's effects, and in the loop as heard.
                const double alone = KickTuner::semitonesToKey(pw.kickAloneHz[g][l], r.key);
                const PackFigures::Loop& a = pw.rendered.loops[g][l];
                const PackFigures::Loop& d = pw.shipped.loops[g][l];
                auto bad = [](double hz, double off) {
                    return hz <= 0 || std::fabs(off) > MAX_KICK_OFF_SEMITONES;
                };
                if (bad(pw.kickAloneHz[g][l], alone) || bad(a.kickHz, a.kickOffSemitones) ||
                    bad(d.kickHz, d.kickOffSemitones)) {
                    std::snprintf(
                        why, sizeof why,
                        " %s: its kicks boom at %.1f Hz alone, %.1f Hz in the loop, %.1f Hz decoded "
                        "(%+.2f, %+.2f, %+.2f semitones off %s);",
                        loopName(r, g, l).c_str(), pw.kickAloneHz[g][l], a.kickHz, d.kickHz, alone,
                        a.kickOffSemitones, d.kickOffSemitones, r.key.c_str());
                    e += why;
                }
            }
            for (const PackFigures::Figures* f : {&pw.rendered, &pw.shipped}) {
                const float p = f->loops[g][l].clickProminenceDb;
                if (p != 0 && p < MIN_CLICK_PROMINENCE_DB) {
                    std::snprintf(why, sizeof why, " %s: its clicks stand %.1f dB over the hiss%s;",
                                  loopName(r, g, l).c_str(), static_cast<double>(p),
                                  f == &pw.shipped ? " once decoded" : "");
                    e += why;
                }
            }
        }
        if (pw.shipped.spreadLu[g] > MAX_GROUP_SPREAD_LU) {
            char why[120];
            std::snprintf(why, sizeof why, " group %s spreads over %.1f LU once decoded (",
                          r.groups[g].key.c_str(), pw.shipped.spreadLu[g]);
            e += why;
            for (size_t l = 0; l < pw.shipped.loops[g].size(); ++l) {
                std::snprintf(why, sizeof why, "%s%.1f/%.1f", l == 0 ? "" : ", ",
                              pw.rendered.loops[g][l].lufs, pw.shipped.loops[g][l].lufs);
                e += why;
            }
            e += " LUFS);";
        }
    }
    if (e.empty()) return e;
    e.pop_back();
    return r.sourceFile + ":" + e;
}

// The cores this process may run on (taskset, a container's share), not all the machine has:
// more threads than that only load more soundfont copies and take turns.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::thread::hardware_concurrency();
}

// Adds up the regular files at any depth. An error while listing ends the walk and the sum so far
// is returned, which is enough for a figure that only goes into the summary.
unsigned long long folderBytes(const fs::path& dir) {
    unsigned long long total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) total += it->file_size();
    }
    return total;
}

}  // namespace

ContentBuilder::ContentBuilder(Options options) : options_(std::move(options)) {}

// Appends the parsed packs to `out` in file name order and stops at the first recipe that fails,
// so after a false return `out` may hold some packs already.
bool ContentBuilder::loadRecipes(const fs::path& dir, std::vector<PackRecipe>& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + " is not a folder of recipes";
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".recipe") files.push_back(e.path());
    }
    // The listing order is not fixed, and this order carries through to the packs in catalog.json,
    // packbox.json and the report.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        error = "no *.recipe files in " + dir.string();
        return false;
    }
    std::set<std::string> names;
    for (const fs::path& f : files) {
        RecipeParser::Result r = RecipeParser::parseFile(f);
        if (!r.ok) {
            error = r.error;
            return false;
        }
        // Later paths are built from packName, so tying it to the file name lets a pack's recipe
        // be found from its output.
        if (f.stem().string() != r.pack.packName) {
            error = f.filename().string() + ": the file must be named after its pack (" + r.pack.packName +
                    ".recipe)";
            return false;
        }
        if (!names.insert(r.pack.packName).second) {
            error = "pack " + r.pack.packName + " defined twice";
            return false;
        }
        out.push_back(std::move(r.pack));
    }
    return true;
}

// Accepts an output folder that is missing, empty or marked by an earlier build, and refuses any
// other, since swapIn will delete remote/ and app/ in it. On success `staging` names a fresh
// folder with the subfolders that later steps write into.
bool ContentBuilder::prepareOutput(fs::path& staging) {
    std::error_code ec;
    const fs::path& out = options_.out;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) {
            error_ = out.string() + " exists and is not a folder";
            return false;
        }
        const bool ours = fs::exists(out / MARKER, ec);
        const bool empty = fs::is_empty(out, ec);
        if (!ours && !empty) {
            error_ =
                out.string() + " is not empty and was not written by vesmira-content; refusing to replace it";
            return false;
        }
    } else if (!fs::create_directories(out, ec)) {
        error_ = "cannot create " + out.string() + ": " + ec.message();
        return false;
    }
    // Staging lies inside the output folder so that swapIn can normally rename within one file
    // system instead of copying. The process id keeps two running builds apart; a leftover folder
    // with the same id is cleared first.
    staging = out / (".staging-" + std::to_string(::getpid()));
    fs::remove_all(staging, ec);
    for (const char* sub : {"remote/packs", "app/covers"}) {
        if (!fs::create_directories(staging / sub, ec)) {
            error_ = "cannot create " + (staging / sub).string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Replaces remote/ first and app/ second, each by deleting the old folder and renaming the new
// one. It must run after every file in staging is written, because those paths are gone
// afterwards.
bool ContentBuilder::swapIn(const fs::path& staging) {
    std::error_code ec;
    for (const char* sub : {"remote", "app"}) {
        // A folder cannot be renamed onto one that has files in it, so the old one has to go
        // first. A missing folder is no error here, which covers the first build.
        fs::remove_all(options_.out / sub, ec);
        if (ec) {
            error_ = "cannot remove the old " + (options_.out / sub).string() + ": " + ec.message();
            return false;
        }
        fs::rename(staging / sub, options_.out / sub, ec);
        if (ec) {
            error_ = "cannot move " + (staging / sub).string() + " into place: " + ec.message();
            return false;
        }
    }
    // The run's own cleanup will try this path again; removing a folder that is already gone does
    // nothing.
    fs::remove_all(staging, ec);
    std::string e;
    return CatalogWriter::writeText(options_.out / MARKER,
                                    "written by vesmira-content; build replaces remote/ and app/ here\n", e);
}

bool ContentBuilder::run() {
    const auto t0 = std::chrono::steady_clock::now();
    summary_ = Summary{};
    std::vector<PackRecipe> all;
    if (!loadRecipes(options_.recipes, all, error_)) return false;
    const std::vector<int> ownRhythms = VoiceChecker::ownRhythms(all);
    std::vector<PackWork> packs;
    for (size_t i = 0; i < all.size(); ++i) {
        PackRecipe& p = all[i];
        if (options_.small && !p.small) continue;
        packs.emplace_back();
        packs.back().recipe = std::move(p);
        packs.back().ownRhythms = ownRhythms[i];
    }
    if (packs.empty()) {
        error_ = "no pack is flagged 'small' for --small";
        return false;
    }
    for (const PackWork& pw : packs) {
        const std::string same = identicalRecipeFailure(pw.recipe);
        if (!same.empty()) error_ += (error_.empty() ? "" : "\n") + same;
    }
    if (!error_.empty()) return false;
    for (const char* f : {"Inter-Bold.otf", "Inter-Medium.otf"}) {
        if (!fs::exists(options_.fonts / f)) {
            error_ = "missing font " + (options_.fonts / f).string() + " (fonts-inter)";
            return false;
        }
    }
    if (!fs::exists(options_.soundFont)) {
        error_ = "missing soundfont " + options_.soundFont.string() + " (fluid-soundfont-gm)";
        return false;
    }
    fs::path staging;
    if (!prepareOutput(staging)) return false;
    // Whatever happens below, the half-built staging folder does not outlive this call.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{staging};
    const fs::path remote = staging / "remote";
    const fs::path app = staging / "app";
    // Each thread holds its own copy of the soundfont (about 200 MB), so the default stops at eight.
    const unsigned threads = options_.jobs > 0 ? options_.jobs : std::clamp(usableCores(), 1u, 8u);

    // 1. Render every loop. Long loops first, so the last jobs are short ones.
    std::vector<LoopJob> jobs;
    for (size_t p = 0; p < packs.size(); ++p) {
        const PackRecipe& r = packs[p].recipe;
        packs[p].loops.resize(r.groups.size());
        packs[p].stats.resize(r.groups.size());
        packs[p].attackLossDb.resize(r.groups.size());
        packs[p].kickOnsets.resize(r.groups.size());
        packs[p].kickVoiceHz.resize(r.groups.size());
        packs[p].kickAloneHz.resize(r.groups.size());
        packs[p].voice.resize(r.groups.size());
        for (size_t g = 0; g < r.groups.size(); ++g) {
            packs[p].loops[g].resize(r.groups[g].loops.size());
            packs[p].stats[g].resize(r.groups[g].loops.size());
            packs[p].attackLossDb[g].resize(r.groups[g].loops.size());
            packs[p].kickOnsets[g].resize(r.groups[g].loops.size());
            packs[p].kickVoiceHz[g].resize(r.groups[g].loops.size());
            packs[p].kickAloneHz[g].resize(r.groups[g].loops.size());
            packs[p].voice[g].resize(r.groups[g].loops.size());
            for (size_t l = 0; l < r.groups[g].loops.size(); ++l) jobs.push_back({p, g, l});
        }
    }
    auto frames = [&](const LoopJob& j) {
        const PackRecipe& r = packs[j.pack].recipe;
        return static_cast<long long>(r.barFrames()) * r.groups[j.group].loops[j.loop].bars;
    };
    std::stable_sort(jobs.begin(), jobs.end(),
                     [&](const LoopJob& a, const LoopJob& b) { return frames(a) > frames(b); });
    FirstError failure;
    struct Worker {
        std::unique_ptr<SoundFontSynth> synth;
        std::unique_ptr<DrumKit> kits;
    };
    std::vector<Worker> workers(threads);
    const auto tRender = std::chrono::steady_clock::now();
    ParallelRunner::run(jobs.size(), threads, [&](size_t index, unsigned w) {
        if (failure.failed()) return;
        Worker& worker = workers[w];
        if (!worker.synth) {
            worker.synth = std::make_unique<SoundFontSynth>(options_.soundFont.string());
            worker.kits = std::make_unique<DrumKit>(options_.drumKits);
        }
        if (!worker.synth->ok()) {
            failure.set(worker.synth->error());
            return;
        }
        const LoopJob& j = jobs[index];
        PackWork& pw = packs[j.pack];
        LoopRenderer renderer(*worker.synth, *worker.kits);
        LoopRenderer::Result r = renderer.render(pw.recipe, pw.recipe.groups[j.group], j.loop);
        if (!r.ok) {
            failure.set(pw.recipe.sourceFile + ": group " + pw.recipe.groups[j.group].key + " loop " +
                        std::to_string(j.loop + 1) + ": " + r.error);
            return;
        }
        std::string e;
        const GroupRecipe& group = pw.recipe.groups[j.group];
        LoopFinisher::Figures finished;
        if (!LoopFinisher::finish(r.audio, group, group.loops[j.loop],
                                  static_cast<size_t>(pw.recipe.barFrames()), e, &finished)) {
            failure.set(pw.recipe.sourceFile + ": group " + pw.recipe.groups[j.group].key + " loop " +
                        std::to_string(j.loop + 1) + ": " + e);
            return;
        }
        if (!r.sung.empty()) {
            std::vector<VoiceChecker::Note> notes;
            for (const auto& n : r.sung)
                notes.push_back({n.at, n.frames, n.key, VoiceChecker::startsWithConsonant(n.word)});
            PackWork::Voice& v = pw.voice[j.group][j.loop];
            v.sung = true;
            v.pitchCents = VoiceChecker::pitchMovementCents(r.dryVoice, notes);
            v.consonantLossDb =
                r.reversed ? NAN : VoiceChecker::consonantLossDb(r.audio, r.dryVoice, notes, FULL_RISE_DB);
            v.topEndHz = VoiceChecker::topEndHz(r.audio);
        }
        pw.loops[j.group][j.loop] = std::move(r.audio);
        pw.attackLossDb[j.group][j.loop] = finished.attackLossDb;
        pw.kickOnsets[j.group][j.loop] = std::move(r.kickOnsets);
        pw.kickVoiceHz[j.group][j.loop] = r.kickVoiceHz;
        pw.kickAloneHz[j.group][j.loop] = r.kickHz;
    });
    workers.clear();
    summary_.renderSeconds = since(tRender);
    if (failure.failed()) {
        error_ = failure.text();
        return false;
    }
    for (const PackWork& pw : packs) {
        const std::string e = voiceFailure(pw);
        if (!e.empty()) error_ += (error_.empty() ? "" : "\n") + e;
    }
    if (!error_.empty()) return false;

    // 2. Check and level each pack, then look at every loop: seams, clipping, spectrum.
    const auto tCheck = std::chrono::steady_clock::now();
    for (PackWork& pw : packs) {
        const std::string alike =
            nearCopyFailure(pw.recipe, pw.loops, threads, pw.closestPair, pw.closestEnvelope);
        if (!alike.empty()) error_ += (error_.empty() ? "" : "\n") + alike;
    }
    if (!error_.empty()) return false;
    for (PackWork& pw : packs) {
        std::vector<float> targets;
        for (const GroupRecipe& g : pw.recipe.groups) targets.push_back(g.levelDb);
        // Set under the ceilings by the codec's margin: decoding raises peaks a little (noise
        // and air the most), and the shipped files are what must stay under them.
        Leveller::Fills fills;
        fills.ceilingDb = FILL_CEILING_DB - CODEC_MARGIN_DB;
        fills.barFrames = static_cast<size_t>(pw.recipe.barFrames());
        fills.seed = fillSeed(pw.recipe);
        fills.threads = threads;
        pw.level = Leveller::level(pw.loops, targets, LOOP_CEILING_DB - CODEC_MARGIN_DB,
                                   MIX_CEILING_DB - CODEC_MARGIN_DB, MAX_PACK_TRIM_DB, fills);
        if (pw.level.denseOverCeiling) {
            error_ = denseFailure(pw.recipe, pw.level);
            return false;
        }
    }
    std::atomic<int> declicked{0};
    std::mutex logMutex;
    ParallelRunner::run(jobs.size(), threads, [&](size_t index, unsigned) {
        const LoopJob& j = jobs[index];
        PackWork& pw = packs[j.pack];
        StereoBuffer& audio = pw.loops[j.group][j.loop];
        LoopAnalyzer::Stats s = LoopAnalyzer::analyze(audio);
        if (s.click) {
            LoopAnalyzer::declickSeam(audio);
            ++declicked;
            std::lock_guard<std::mutex> lock(logMutex);
            Log::warning(pw.recipe.packName + " " +
                         CatalogWriter::loopPath(pw.recipe.groups[j.group], j.loop) + ": seam eased (jump " +
                         std::to_string(s.seamStep) + ")");
            s = LoopAnalyzer::analyze(audio);
        }
        pw.stats[j.group][j.loop] = s;
        if (s.gatedRms <= 0 || LoopAnalyzer::toDb(s.peak) < SILENT_LOOP_DB)
            failure.set(pw.recipe.sourceFile + ": " + loopName(pw.recipe, j.group, j.loop) +
                        " is silent (peak " + dbText(s.peak) + ")");
    });
    summary_.declickedLoops = declicked;
    if (failure.failed()) {
        error_ = failure.text();
        return false;
    }
    for (PackWork& pw : packs) {
        pw.rendered =
            PackFigures::measure(pw.loops, pw.level.dense, static_cast<size_t>(pw.recipe.barFrames()),
                                 fillSeed(pw.recipe), threads, marks(pw), 0);
        pw.rendered.fills = pw.level.fills;
    }
    summary_.checkSeconds = since(tCheck);

    // 3. Files: loops and previews on the worker threads, pictures on this one.
    const auto tEncode = std::chrono::steady_clock::now();
    for (PackWork& pw : packs) {
        const fs::path dir = remote / "packs" / pw.recipe.packName;
        std::error_code ec;
        fs::create_directories(dir / "loops", ec);
        fs::create_directories(dir / "tiles", ec);
        if (ec) {
            error_ = "cannot create " + dir.string();
            return false;
        }
    }
    auto loopFile = [&](const LoopJob& j) {
        const PackWork& pw = packs[j.pack];
        return remote / "packs" / pw.recipe.packName /
               CatalogWriter::loopPath(pw.recipe.groups[j.group], j.loop);
    };
    auto encode = [&](const LoopJob& j) {
        const PackWork& pw = packs[j.pack];
        const std::string name =
            pw.recipe.packName + "/" + CatalogWriter::loopPath(pw.recipe.groups[j.group], j.loop);
        const auto serial = static_cast<uint32_t>(Random::hash(name));
        std::string e;
        if (!OggVorbisWriter::write(loopFile(j), pw.loops[j.group][j.loop], options_.oggQuality, serial, e))
            failure.set(loopFile(j).string() + ": " + e);
    };
    const size_t encodeJobs = jobs.size() + packs.size();
    ParallelRunner::run(encodeJobs, threads, [&](size_t index, unsigned) {
        if (failure.failed()) return;
        std::string e;
        if (index < jobs.size()) {
            encode(jobs[index]);
            return;
        }
        PackWork& pw = packs[index - jobs.size()];
        const StereoBuffer mix = PreviewMixer::mix(pw.recipe, pw.loops);
        const fs::path file = remote / (pw.recipe.packName + "_preview.mp3");
        // Levelled, encoded, decoded and measured as a listener gets it; the encoder moves the
        // loudness and the peaks a little, so the target and the ceiling are corrected by what the
        // MP3 showed, a few rounds.
        double target = PREVIEW_LUFS + PREVIEW_MP3_LOSS_LU;
        float ceiling = MIX_CEILING_DB - PREVIEW_CODEC_MARGIN_DB;
        for (int round = 0;; ++round) {
            pw.preview = mix;
            pw.previewLevel = PreviewMixer::level(pw.preview, target, ceiling, PREVIEW_MAX_LIMIT_DB);
            if (!Mp3Encoder::write(file, pw.preview, options_.previewKbps, e)) {
                failure.set(file.string() + ": " + e);
                return;
            }
            StereoBuffer shipped;
            if (!AudioFile::read(file, shipped, e)) {
                failure.set(file.string() + ": does not decode: " + e);
                return;
            }
            pw.previewShipped.lufs = LoudnessMeter::integratedLufs(shipped);
            pw.previewShipped.truePeakDb = LoopAnalyzer::toDb(TruePeak::of(shipped, false));
            pw.previewShipped.rounds = round + 1;
            const double off = PREVIEW_LUFS - pw.previewShipped.lufs;
            const float over = pw.previewShipped.truePeakDb - MIX_CEILING_DB;
            if ((std::fabs(off) <= PREVIEW_AIM_LU && over <= 0) || round == PREVIEW_ROUNDS - 1) break;
            target += off;
            if (over > 0) ceiling -= over + 0.1f;
        }
        if (std::fabs(pw.previewShipped.lufs - PREVIEW_LUFS) > PREVIEW_TOLERANCE_LU ||
            pw.previewShipped.truePeakDb > MIX_CEILING_DB) {
            char why[240];
            std::snprintf(
                why, sizeof why,
                ": the preview reaches %.1f LUFS (not %.1f) and %.1f dBTP (at most %.0f) as an MP3, "
                "with %.0f dB of limiting; its loops are too sparse or too peaky for a preview",
                pw.previewShipped.lufs, PREVIEW_LUFS, static_cast<double>(pw.previewShipped.truePeakDb),
                static_cast<double>(MIX_CEILING_DB), static_cast<double>(PREVIEW_MAX_LIMIT_DB));
            failure.set(pw.recipe.sourceFile + why);
        }
    });
    summary_.encodeSeconds = since(tEncode);
    if (failure.failed()) {
        error_ = failure.text();
        return false;
    }

    // 3b. The shipped loops, decoded, against the same rules. A pack whose decoded peaks still
    // go over is turned down by what it lacks and encoded again.
    const auto tShipped = std::chrono::steady_clock::now();
    for (size_t p = 0; p < packs.size(); ++p) {
        PackWork& pw = packs[p];
        std::vector<LoopJob> own;
        for (const LoopJob& j : jobs) {
            if (j.pack == p) own.push_back(j);
        }
        // Decoded once; a round of trim decodes again only the loops it encoded again.
        PackChecker::Groups decoded(pw.loops.size());
        for (size_t g = 0; g < pw.loops.size(); ++g) decoded[g].resize(pw.loops[g].size());
        std::vector<LoopJob> stale = own;
        for (int round = 0;; ++round) {
            ParallelRunner::run(stale.size(), threads, [&](size_t i, unsigned) {
                std::string e;
                const LoopJob& j = stale[i];
                if (!AudioFile::read(loopFile(j), decoded[j.group][j.loop], e))
                    failure.set(loopFile(j).string() + ": does not decode: " + e);
            });
            if (failure.failed()) {
                error_ = failure.text();
                return false;
            }
            pw.shipped =
                PackFigures::measure(decoded, pw.level.dense, static_cast<size_t>(pw.recipe.barFrames()),
                                     fillSeed(pw.recipe), threads, marks(pw));
            // Over by: the dense mix, the fills' 95th percentile, and each loop on its own.
            const float denseOver = LoopAnalyzer::toDb(pw.shipped.densePeak) - MIX_CEILING_DB;
            const float fillsOver = LoopAnalyzer::toDb(pw.shipped.fills.p95) - FILL_CEILING_DB;
            const float packOver = std::max(denseOver, fillsOver);
            // And the loops of a group that decoding left too far over its quietest (the codec
            // takes most off quiet hiss) come down towards it.
            std::vector<double> quietest(pw.loops.size(), INFINITY);
            for (size_t g = 0; g < pw.loops.size(); ++g) {
                for (const PackFigures::Loop& m : pw.shipped.loops[g]) {
                    if (std::isfinite(m.lufs)) quietest[g] = std::min(quietest[g], m.lufs);
                }
            }
            std::vector<LoopJob> again;
            for (const LoopJob& j : own) {
                const double lufs = pw.shipped.loops[j.group][j.loop].lufs;
                const float loud =
                    std::isfinite(lufs) && std::isfinite(quietest[j.group])
                        ? static_cast<float>(lufs - quietest[j.group] - (MAX_GROUP_SPREAD_LU - 0.5))
                        : 0.0f;
                const float over = std::max(
                    loud, LoopAnalyzer::toDb(pw.shipped.loops[j.group][j.loop].truePeak) - LOOP_CEILING_DB);
                if (packOver > 0 || over > 0) {
                    const float down = std::max(std::max(packOver, 0.0f), over) + RETRIM_STEP_DB;
                    pw.loops[j.group][j.loop].scale(std::pow(10.0f, -down / 20.0f));
                    again.push_back(j);
                }
            }
            if (packOver > 0) pw.retrimDb += std::max(packOver, 0.0f) + RETRIM_STEP_DB;
            if (again.empty()) break;
            if (round == MAX_RETRIMS) {
                char why[240];
                std::snprintf(why, sizeof why,
                              ": decoded, the dense mix peaks at %.2f dBTP and 95%% of the random fills "
                              "under %.2f dBTP after %d rounds of trim",
                              static_cast<double>(LoopAnalyzer::toDb(pw.shipped.densePeak)),
                              static_cast<double>(LoopAnalyzer::toDb(pw.shipped.fills.p95)), round);
                error_ = pw.recipe.sourceFile + why;
                return false;
            }
            ++pw.retrims;
            ParallelRunner::run(again.size(), threads, [&](size_t i, unsigned) { encode(again[i]); });
            stale = again;
            if (failure.failed()) {
                error_ = failure.text();
                return false;
            }
        }
    }
    // The rules the shipped files keep beside their peaks: no loop vanishes from one speaker or
    // clicks at its seam, and the loops of a group sit at one loudness.
    for (const PackWork& pw : packs) {
        const std::string e = shippedFailure(pw);
        if (!e.empty()) error_ += (error_.empty() ? "" : "\n") + e;
    }
    if (!error_.empty()) return false;
    for (PackWork& pw : packs) {
        pw.finalPeaks.resize(pw.loops.size());
        for (size_t g = 0; g < pw.loops.size(); ++g) {
            for (const StereoBuffer& l : pw.loops[g]) pw.finalPeaks[g].push_back(TruePeak::of(l, true));
        }
    }
    summary_.shippedCheckSeconds = since(tShipped);
    ArtPainter painter(options_.fonts);
    if (!painter.ok()) {
        error_ = painter.error();
        return false;
    }
    std::vector<PackRecipe> recipes;
    std::map<std::string, std::uint64_t> downloadBytes;
    for (PackWork& pw : packs) {
        const PackRecipe& r = pw.recipe;
        const fs::path dir = remote / "packs" / r.packName;
        std::string e;
        if (!painter.paintCover(r, app / CatalogWriter::coverPath(r), e)) {
            error_ = r.packName + " cover: " + e;
            return false;
        }
        for (const GroupRecipe& g : r.groups) {
            if (!painter.paintTile(g.color, dir / CatalogWriter::tilePath(g), e)) {
                error_ = r.packName + " tile " + g.key + ": " + e;
                return false;
            }
        }
        if (!CatalogWriter::writeJson(dir / "pack.json", CatalogWriter::packJson(r), e) ||
            !CatalogWriter::writeManifest(dir, r.packName, e)) {
            error_ = e;
            return false;
        }
        const auto bytes = CatalogWriter::downloadBytes(dir, e);
        if (!bytes) {
            error_ = e;
            return false;
        }
        downloadBytes[r.packName] = *bytes;
        recipes.push_back(r);
    }
    std::string e;
    // The shipped content publishes its update for this app's version, so the packs marked
    // availableViaUpdate unlock on a first start. The small set publishes none: its tests see
    // them coming soon.
    const std::string published = options_.small ? "" : options_.appVersion + "\n";
    if (!CatalogWriter::writeJson(remote / "catalog.json", CatalogWriter::catalogJson(recipes), e) ||
        !CatalogWriter::writeText(remote / "android.update", published, e) ||
        !CatalogWriter::writeText(remote / "android.ver", options_.appVersion + "\n", e) ||
        !CatalogWriter::writeJson(app / "packbox.json", CatalogWriter::packBoxJson(recipes, downloadBytes),
                                  e)) {
        error_ = e;
        return false;
    }
    std::error_code ec;
    const fs::path credits = options_.recipes / "CREDITS.txt";
    if (fs::exists(credits, ec))
        fs::copy_file(credits, app / "credits.txt", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error_ = "cannot copy " + credits.string() + ": " + ec.message();
        return false;
    }

    // 4. The report, and the swap.
    std::string report;
    for (const PackWork& pw : packs) {
        const PackRecipe& r = pw.recipe;
        int count = 0;
        double seconds = 0;
        float loudest = 0;
        float dc = 0;
        int loudEnds = 0;
        int loudRhythmEnds = 0;
        for (size_t g = 0; g < r.groups.size(); ++g) {
            for (size_t l = 0; l < r.groups[g].loops.size(); ++l) {
                ++count;
                const LoopAnalyzer::Stats& st = pw.stats[g][l];
                seconds += static_cast<double>(pw.loops[g][l].frames()) / StereoBuffer::RATE;
                loudest = std::max(loudest, st.peak);
                dc = std::max(dc, std::fabs(st.dc));
                if (LoopAnalyzer::toDb(st.endPeak) > -20.0f) {
                    ++loudEnds;
                    if (r.groups[g].isRhythm()) ++loudRhythmEnds;
                }
            }
        }
        char line[400];
        std::snprintf(line, sizeof line,
                      "%-14s %3d bpm  %d groups  %2d loops  %6.1f s  trim %5.1f dB  loudest loop %5.1f dBFS  "
                      "median loop rms %5.1f dBFS  dense mix %5.1f dBFS  preview rms %5.1f dBFS %5.1f LUFS",
                      r.packName.c_str(), r.tempo, static_cast<int>(r.groups.size()), count, seconds,
                      pw.level.packTrimDb, LoopAnalyzer::toDb(loudest),
                      LoopAnalyzer::toDb(medianLoopRms(pw.loops)), LoopAnalyzer::toDb(pw.level.densePeak),
                      LoopAnalyzer::toDb(pw.preview.rms()), pw.previewLevel.lufs);
        summary_.lines.push_back(line);
        report += std::string(line) + "\n";
        std::snprintf(
            line, sizeof line,
            "  preview %.1f s, %.1f dB limited, as an MP3 %.2f LUFS %.2f dBTP (%d round%s); closest loops "
            "of a group %.2f (envelopes %.2f); ends above -20 dBFS %d (drums and percussion %d); largest dc "
            "%.4f",
            static_cast<double>(pw.preview.frames()) / StereoBuffer::RATE,
            static_cast<double>(pw.previewLevel.limitedDb), pw.previewShipped.lufs,
            static_cast<double>(pw.previewShipped.truePeakDb), pw.previewShipped.rounds,
            pw.previewShipped.rounds == 1 ? "" : "s", pw.closestPair, pw.closestEnvelope, loudEnds,
            loudRhythmEnds, static_cast<double>(dc));
        summary_.lines.push_back(line);
        report += std::string(line) + "\n";
        for (const std::string& check : checkLines(pw)) {
            summary_.lines.push_back(check);
            report += check + "\n";
        }
        for (const std::string& off : KeyChecker::outOfKey(r)) {
            summary_.lines.push_back("  outside " + r.key + ": " + off);
            report += "  outside " + r.key + ": " + off + "\n";
        }
        for (size_t g = 0; g < r.groups.size(); ++g) {
            for (size_t l = 0; l < r.groups[g].loops.size(); ++l) {
                const PackFigures::Loop& shipped = pw.shipped.loops[g][l];
                char figures[320];
                std::snprintf(
                    figures, sizeof figures,
                    "  decoded: true peak %6.1f dBTP  %6.1f LUFS  L/R correlation %5.2f  mono loss %4.1f dB",
                    dbOf(shipped.truePeak), shipped.lufs, static_cast<double>(shipped.image.correlation),
                    static_cast<double>(shipped.image.monoLossDb));
                if (const PackWork::Voice& v = pw.voice[g][l]; v.sung) {
                    const size_t used = std::strlen(figures);
                    std::snprintf(figures + used, sizeof figures - used,
                                  "  sung: pitch moves %.0f cents, effects take %.1f dB off the consonants, "
                                  "top %.0f Hz",
                                  v.pitchCents, v.consonantLossDb, v.topEndHz);
                }
                if (shipped.kickHz > 0) {
                    const size_t used = std::strlen(figures);
                    std::snprintf(figures + used, sizeof figures - used, "  kick %.1f Hz (%+.2f st)",
                                  shipped.kickHz, shipped.kickOffSemitones);
                }
                const std::string loopLine = "  " + CatalogWriter::loopPath(r.groups[g], l) + "  " +
                                             std::to_string(r.groups[g].loops[l].bars) + " bar(s)  " +
                                             LoopAnalyzer::describe(pw.stats[g][l]) + figures;
                report += loopLine + "\n";
                if (options_.verbose) summary_.lines.push_back(loopLine);
            }
        }
        summary_.packs += 1;
        summary_.loops += count;
        summary_.audioSeconds += seconds;
    }
    summary_.remoteBytes = folderBytes(remote);
    if (!swapIn(staging)) return false;
    CatalogWriter::writeText(options_.out / "build-report.txt", report, e);
    summary_.totalSeconds = since(t0);
    return true;
}

}  // namespace vz::tools
