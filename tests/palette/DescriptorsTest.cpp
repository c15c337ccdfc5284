#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "palette/CultureCompare.h"
#include "palette/PackInfo.h"
#include "palette/PatternsGroupSO.h"
#include "palette/PatternsPackSO.h"
#include "persistence/ContentUpdate.h"
#include "persistence/DbFixture.h"
#include "persistence/Pattern.h"
#include "platform/content/PackContentData.h"
#include "platform/core/Log.h"

using namespace vz;
using orlenti::Vesmira::Packs::AudioPatternSO;
using orlenti::Vesmira::Packs::PatternsPackSO;

namespace {

// Reverses the byte order: proves that a real locale's collation is what decides.
struct ReverseCollate : std::collate<char> {
    // Flipping the sign of the ordinary comparison makes "ambient" against "rock" positive instead
    // of negative, while equal strings still give 0.
    int do_compare(const char* a1, const char* a2, const char* b1, const char* b2) const override {
        return -std::string(a1, a2).compare(std::string(b1, b2));
    }
};

// Groups and counts stay empty, because the availability and sorting tests depend only on the name
// and the flag.
so::PackInfo descriptor(const std::string& name, bool viaUpdate = false) {
    so::PackInfo p;
    p.packName = name;
    p.availableViaUpdate = viaUpdate;
    return p;
}

// Content for a pack of two groups ("<key>_drums" with `drums` loops, "<key>_bass" with one),
// with real clips and images of distinct lengths and colours.
platform::PackContentData content(const std::string& key, int drums = 3) {
    platform::PackContentData d;
    d.assetName = key;
    // The length is in milliseconds: the pack built from it reports 2.0 seconds.
    d.barLength = 2000;
    d.barSamples = 88200;
    d.tutorialMarks = {"DR"};
    auto group = [&](const std::string& id, const std::string& mark, int n) {
        platform::PackContentData::Group g;
        g.assetName = key + "_" + id;
        g.groupName = id;
        g.mark = mark;
        g.color = {0.1f, 0.2f, 0.3f, 1.0f};
        for (int i = 0; i < n; ++i) {
            // Clip i is built from 200 * (i + 1) values, so three loops get 200, 400 and 600, and
            // the image colour rises by i.
            g.audioClips.push_back(
                platform::AudioClip::fromSamples(std::vector<int16_t>(200 * (i + 1), 7), 2));
            g.sprites.push_back(platform::Image::solid(4, 4, 0x10203000u + static_cast<uint32_t>(i)));
        }
        return g;
    };
    d.groups = {group("drums", "DR", drums), group("bass", "BS", 1)};
    return d;
}

// Counts are taken from the clips really present, so content("lofi") is described as lofi_drums
// with 3 and lofi_bass with 1. The two lists are filled in step, since entry i of one belongs to
// entry i of the other.
so::PackInfo describe(const platform::PackContentData& d) {
    so::PackInfo p;
    p.packName = d.assetName;
    for (const auto& g : d.groups) {
        p.groupNames.push_back(g.assetName);
        p.patternsCountInGroup.push_back(static_cast<int>(g.audioClips.size()));
    }
    return p;
}

std::vector<std::string> names(const std::vector<so::PackInfo>& v) {
    std::vector<std::string> out;
    for (const auto& p : v) out.push_back(p.packName);
    return out;
}

}  // namespace

TEST(CultureCompare, ByteOrderLocalesSortCaseInsensitivelyAndStayTotal) {
    const std::locale c = std::locale::classic();
    ASSERT_TRUE(so::CultureCompare::isByteOrder(c));
    // The less obvious cases: "Zed" follows "alpha" although 'Z' has the lower byte value, so case
    // is ignored at first. "Lo-Fi" and "lo-fi" are then equal but for case, and still get -1, so
    // different strings do not collapse into one. A prefix comes before the longer string, and the
    // empty string before "a".
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"ambient", "Rock", -1}, {"Rock", "ambient", 1}, {"Zed", "alpha", 1}, {"abc", "ABCD", -1},
                 {"Lo-Fi", "lo-fi", -1},  {"same", "same", 0},    {"", "a", -1}};
    for (const auto& t : cases)
        EXPECT_EQ(so::CultureCompare::compare(t.a, t.b, c), t.expected) << t.a << " vs " << t.b;
}

TEST(CultureCompare, AnyOtherLocaleUsesItsCollation) {
    // The locale takes ownership of the facet and deletes it along with the last locale that holds
    // it, so the bare new needs no matching delete.
    const std::locale reversed(std::locale::classic(), new ReverseCollate);
    EXPECT_FALSE(so::CultureCompare::isByteOrder(reversed));
    // Byte order would put "ambient" first, so a positive result can come only from the facet.
    EXPECT_GT(so::CultureCompare::compare("ambient", "rock", reversed), 0);
    EXPECT_LT(so::CultureCompare::compare("rock", "ambient", reversed), 0);
    EXPECT_EQ(so::CultureCompare::compare("x", "x", reversed), 0);
}

TEST(PackInfo, PatternsCountIsCachedOnceNonZeroAndRecomputedWhileZero) {
    so::PackInfo p;
    p.patternsCountInGroup = {0, 0};
    EXPECT_EQ(p.patternsCount(), 0);
    p.patternsCountInGroup = {4, 0, 2};
    EXPECT_EQ(p.patternsCount(), 6);  // a zero sum was not kept
    // A fresh sum would be 1. Counts therefore have to be complete before the first read that
    // gives a non-zero total, because later changes to the list go unseen.
    p.patternsCountInGroup = {1};
    EXPECT_EQ(p.patternsCount(), 6);  // a non-zero sum is
    EXPECT_EQ(p._patternsCount, 6);
}

TEST(AudioPatternSO, NumberTextIsOneBasedAndFileNameIsTheGroupName) {
    AudioPatternSO a;
    for (auto [n, text] : std::vector<std::pair<int, std::string>>{{0, "1"}, {1, "2"}, {11, "12"}}) {
        a.numberInGroup = n;
        EXPECT_EQ(a.numberInGroupText(), text);
    }
    // The file name has no storage of its own: what is set through it lands in groupName, and a
    // direct change of groupName shows in fileName().
    a.setFileName("100_microphone.wav");
    EXPECT_EQ(a.groupName, "100_microphone.wav");
    a.groupName = "other.wav";
    EXPECT_EQ(a.fileName(), "other.wav");
}

TEST(PatternsPackSO, IsBuiltFreshOverSharedClipsWithTimingAndEmptyPatterns) {
    PatternsPackSO defaults;
    EXPECT_FLOAT_EQ(defaults.barLengthSec(), 1.6f);
    EXPECT_EQ(defaults.tempo, 150);
    EXPECT_TRUE(defaults.notLoaded);

    const auto data = content("lofi");
    // Two packs come from one content so that the checks can tell what is shared, the clips, from
    // what belongs to each pack, the group objects that collect patterns.
    auto a = PatternsPackSO::fromContent(data), b = PatternsPackSO::fromContent(data);
    EXPECT_EQ(a->assetName, "lofi");
    EXPECT_FLOAT_EQ(a->barLengthSec(), 2.0f);
    EXPECT_EQ(a->barSamples, 88200);
    EXPECT_EQ(a->tutorialMarks, std::vector<std::string>{"DR"});
    EXPECT_TRUE(a->notLoaded);
    ASSERT_EQ(a->groups.size(), 2u);
    const auto& g = *a->groups[0];
    EXPECT_EQ(g.assetName, "lofi_drums");
    EXPECT_EQ(g.packName, "lofi");
    EXPECT_EQ(g.mark, "DR");
    EXPECT_FLOAT_EQ(g.color.b, 0.3f);
    EXPECT_EQ(g.audioClips[2].get(), data.groups[0].audioClips[2].get());  // shared, not copied
    EXPECT_TRUE(g.patterns.empty());
    EXPECT_GE(g.patterns.capacity(), 10u);
    EXPECT_NE(a->groups[0].get(), b->groups[0].get());  // each load has its own groups
}

// Groups of one pack never share a colour: one coloured like an earlier group (a pink twice, a
// grey twice) gets its own, the first keeps its colour and distinct ones are left as they are.
TEST(PatternsPackSO, GroupsOfOnePackNeverShareAColour) {
    auto data = content("lofi");
    const std::array<float, 4> pink{0.949f, 0.353f, 0.706f, 1}, grey{0.784f, 0.784f, 0.824f, 1},
        red{0.949f, 0.4f, 0.353f, 1};
    const std::vector<std::array<float, 4>> colours{red, pink, grey, pink, grey, pink, pink, red};
    auto base = data.groups[1];
    data.groups.clear();
    for (size_t i = 0; i < colours.size(); ++i) {
        auto g = base;
        g.assetName = "lofi_g" + std::to_string(i);
        g.color = colours[i];
        data.groups.push_back(g);
    }
    const auto pack = PatternsPackSO::fromContent(data);
    ASSERT_EQ(pack->groups.size(), colours.size());
    auto same = [](const platform::Color& a, const std::array<float, 4>& b) {
        return a == platform::Color{b[0], b[1], b[2], b[3]};
    };
    EXPECT_TRUE(same(pack->groups[0]->color, red));
    EXPECT_TRUE(same(pack->groups[1]->color, pink));
    EXPECT_TRUE(same(pack->groups[2]->color, grey));
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const auto& a = pack->groups[i]->color;
            const auto& b = pack->groups[j]->color;
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            EXPECT_GT(d, 0.05f) << "group " << i << " is coloured like group " << j;
        }
}

using Patterns = DbFixture;

TEST_F(Patterns, GroupMakesPatternsWithIdsOnceAndRefusesNumbersOutOfRange) {
    startDb();
    const auto data = content("lofi");
    so::PackInfo info = describe(data);
    // Two groups take three frames, one for each group and one more.
    ASSERT_EQ(framesToFinish(dbs->prepareDBForPackRoutine(info)), 3);
    auto pack = PatternsPackSO::fromContent(data);
    auto& drums = *pack->groups[0];

    // The second argument asks for the database id. With false, patternID stays 0 even though the
    // rows have already been entered.
    auto p = drums.createPatternSO(2, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->audioClip.get(), data.groups[0].audioClips[2].get());
    EXPECT_EQ(p->sprite.get(), data.groups[0].sprites[2].get());
    EXPECT_EQ(p->numberInGroup, 2);
    EXPECT_EQ(p->groupName, "lofi_drums");
    EXPECT_EQ(p->packName, "lofi");
    EXPECT_EQ(p->patternMark, "DR");
    EXPECT_EQ(p->patternID, 0);
    EXPECT_TRUE(drums.patterns.empty());  // only createPatternsIfEmpty stores
    // With three loops the valid numbers are 0 to 2, so -1 and 3 are the nearest values outside on
    // either side.
    for (int bad : {-1, 3}) EXPECT_EQ(drums.createPatternSO(bad, true), nullptr);

    drums.createPatternsIfEmpty();
    ASSERT_EQ(drums.patterns.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(drums.patterns[n]->numberInGroup, n);
        EXPECT_EQ(drums.patterns[n]->patternID, orm::Pattern::getPattern("lofi", "lofi_drums", n)->ID);
        EXPECT_GT(drums.patterns[n]->patternID, 0);
    }

    // A second call must not touch the database: with the connection closed any query fails.
    const auto before = drums.patterns;
    dbs->dbManager.close();
    drums.createPatternsIfEmpty();
    EXPECT_FALSE(dbs->dbManager.lastFailed());
    // The elements are pointers, so a list rebuilt with equal patterns would not pass.
    EXPECT_EQ(drums.patterns, before);
    dbs->getIntByQuery("SELECT 1", {});
    EXPECT_TRUE(dbs->dbManager.lastFailed());  // the probe above would have seen a query
}

TEST_F(Patterns, DescriptorFindsTheGroupByAssetNameInItsContent) {
    startDb();
    const auto data = content("lofi");
    so::PackInfo info = describe(data);
    // The descriptor already lists lofi_bass by name, but the group is looked up in info.pack,
    // which is set only further down.
    EXPECT_EQ(info.createPatternSO("lofi_bass", 0, false), nullptr);  // no content yet
    framesToFinish(dbs->prepareDBForPackRoutine(info));
    info.pack = PatternsPackSO::fromContent(data);

    auto bass = info.createPatternSO("lofi_bass", 0, true);
    ASSERT_TRUE(bass);
    EXPECT_EQ(bass->audioClip.get(), data.groups[1].audioClips[0].get());
    EXPECT_EQ(bass->patternMark, "BS");
    EXPECT_EQ(bass->patternID, orm::Pattern::getPattern("lofi", "lofi_bass", 0)->ID);
    // Two different refusals: a group that the content does not have, then a known group with a
    // number past its single loop.
    EXPECT_EQ(info.createPatternSO("lofi_keys", 0, false), nullptr);
    EXPECT_EQ(info.createPatternSO("lofi_bass", 1, false), nullptr);
}

TEST_F(Patterns, AvailabilityFollowsTheContentUpdateFlagOfThisVersion) {
    so::PackInfo plain = descriptor("plain"), held = descriptor("held", true);
    EXPECT_TRUE(plain.isAvailable());
    EXPECT_FALSE(held.isAvailable());  // nothing is known before the database is ready
    startDb();
    EXPECT_FALSE(held.isAvailable());
    dbs->dbManager.execute(orm::ContentUpdate::INSERT_OR_IGNORE_SQL, {std::string("0.0.0-older")});
    EXPECT_FALSE(held.isAvailable());  // another version's update releases nothing here
    // The same held object changes its answer without being rebuilt, so availability is worked out
    // from the current state at each call.
    orm::ContentUpdate::setContentExist();
    EXPECT_TRUE(held.isAvailable());
    EXPECT_TRUE(plain.isAvailable());
}

TEST_F(Patterns, SortingPutsAvailablePacksFirstThenOrdersByNameUntilTheUpdateIsKnown) {
    startDb();
    std::vector<so::PackInfo> v;
    v.push_back(descriptor("delta"));
    v.push_back(descriptor("Alpha", true));
    v.push_back(descriptor("charlie"));
    v.push_back(descriptor("bravo", true));
    v.push_back(descriptor("Echo"));
    std::sort(v.begin(), v.end());
    EXPECT_EQ(names(v), (std::vector<std::string>{"charlie", "delta", "Echo", "Alpha", "bravo"}));
    // By name alone Alpha comes before Echo, so the sign here is decided by availability. The
    // swapped call must give the opposite sign and a descriptor against itself 0, since std::sort
    // needs a consistent order.
    EXPECT_LT(v[2].CompareTo(v[3]), 0);
    EXPECT_GT(v[3].CompareTo(v[2]), 0);
    EXPECT_EQ(v[0].CompareTo(v[0]), 0);

    // Availability no longer divides the list from here on. The sort key has changed under an
    // already sorted vector, so it has to be sorted again.
    orm::ContentUpdate::setContentExist();
    std::sort(v.begin(), v.end());
    EXPECT_EQ(names(v), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta", "Echo"}));
}
