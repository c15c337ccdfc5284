// Stem file names from group names, which come from the content server: always a plain file
// name of the folder, whatever the name holds.
#include <gtest/gtest.h>

#include "export/StemNames.h"

namespace {

using orlenti::Vesmira::comp::TrackList::StemNames;

TEST(StemNamesTest, ATrackIsNamedByItsNumberAndItsGroupsInASafeForm) {
    struct Case {
        int row;
        std::vector<std::string> groups;
        std::string want;
    } cases[] = {
        {2, {"Drums"}, "03 Drums.mp3"},
        {0, {"808 Bass"}, "01 808 Bass.mp3"},
        {14, {"Voice"}, "15 Voice.mp3"},
        {4, {"Bass", "Keys", "Bass"}, "05 Bass + Keys.mp3"},
        {4, {"Bass", "Bass Synth"}, "05 Bass + Bass Synth.mp3"},
        {1, {"../../etc/passwd"}, "02 _.._etc_passwd.mp3"},
        {1, {".."}, "02 Track.mp3"},
        {1, {""}, "02 Track.mp3"},
        {1, {}, "02 Track.mp3"},
        {1, {"a\\b:c*d?e\"f<g>h|i"}, "02 a_b_c_d_e_f_g_h_i.mp3"},
        {1, {"tab\there\nnew\x7f"}, "02 tab_here_new_.mp3"},
        {1, {"  .hidden.  "}, "02 hidden.mp3"},
        {9, {"Pads"}, "10 Pads.mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(StemNames::fileName(c.row, c.groups), c.want) << c.want;
}

TEST(StemNamesTest, ALongNameIsCutBetweenTwoCharacters) {
    // "é" is two bytes: a cut in the middle of one would leave a broken character.
    const std::string name = StemNames::fileName(0, {std::string(200, 'x'), "é"});
    EXPECT_EQ(name, "01 " + std::string(StemNames::MAX_GROUPS_BYTES, 'x') + ".mp3");
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "é";
    const std::string cut = StemNames::fileName(3, {accents});
    EXPECT_EQ(cut, "04 " + accents.substr(0, StemNames::MAX_GROUPS_BYTES) + ".mp3");
    const std::string odd = StemNames::fileName(3, {"x" + accents});
    EXPECT_EQ(odd, "04 x" + accents.substr(0, StemNames::MAX_GROUPS_BYTES - 2) + ".mp3");
}

}  // namespace
