#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/content/CatalogIndex.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentManifest.h"
#include "platform/content/ContentPaths.h"
#include "platform/content/PackContentDescriptor.h"
#include "platform/content/Sha256.h"
#include "support/TempDir.h"

using namespace vz::platform;

namespace {

// Well formed, but not the digest of a real file. The manifest parser is given only text here, so
// the form is enough.
const std::string kHash(64, 'a');

// The arguments go in unescaped: `files` is the inside of a JSON array, so a test can pass
// something that is no entry at all, such as a bare 7.
std::string manifestWith(const std::string& files, const std::string& key = "lofi") {
    return R"({"format": 1, "key": ")" + key + R"(", "files": [)" + files + "]}";
}
// `size` is text put in without quotes, so "-1", "1.5" or a twenty-digit number reaches the parser
// as a JSON number.
std::string entry(const std::string& path, const std::string& size = "10", const std::string& sha = kHash) {
    return R"({"path": ")" + path + R"(", "size": )" + size + R"(, "sha256": ")" + sha + R"("})";
}

TEST(ContentPathsTest, OnlyPlainRelativePathsPass) {
    // Two dots are refused only as a whole segment: "..name" and "x..y/z" merely contain them and
    // pass.
    for (const char* ok :
         {"pack.json", "loops/drums_1.ogg", "a/b/c.d", "with space.png", "..name", "x..y/z"}) {
        EXPECT_TRUE(ContentPaths::isSafeRelative(ok)) << ok;
    }
    // Besides climbing out of the folder, this covers second spellings of one path ("a//b",
    // "./a"), a trailing slash that names no file, backslashes and control characters.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../b", "a/..", "./a", "a/./b", "a//b", "a/", "a\\b",
                            "..", ".", "a\tb", "a\nb"}) {
        EXPECT_FALSE(ContentPaths::isSafeRelative(bad)) << bad;
    }
    // The length is given because a plain literal would end at the NUL and test just "a", which is
    // a good path.
    EXPECT_FALSE(ContentPaths::isSafeRelative(std::string("a\0b", 3)));
}

TEST(ContentPathsTest, UrlsEncodeWhatWouldChangeTheirMeaning) {
    // With or without a slash at the end of the base, exactly one slash joins the two parts.
    EXPECT_EQ(ContentPaths::url("http://h/remote/", "packs/a/x.ogg"), "http://h/remote/packs/a/x.ogg");
    // Left as they are, '?' would start a query, '#' a fragment and '%' an escape, so the server
    // would see another path.
    EXPECT_EQ(ContentPaths::url("http://h/remote", "a b?c#d%"), "http://h/remote/a%20b%3Fc%23d%25");
    // The folder keeps its trailing slash, so a relative name can be appended directly; a bare
    // file name gives the empty string.
    EXPECT_EQ(ContentPaths::folderOf("packs/a/manifest.json"), "packs/a/");
    EXPECT_EQ(ContentPaths::folderOf("manifest.json"), "");
}

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256::hex(std::string_view("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The message has 56 bytes. With the padding byte and the 8-byte length that makes 65, one
    // more than a 64-byte block, so finishing must process a second block.
    Sha256 pieces;  // fed piece by piece, as a download is
    const std::string msg = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (char c : msg) pieces.update(&c, 1);
    EXPECT_EQ(pieces.finishHex(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Upper-case digits count as hex; the manifest parser lowers them later.
    EXPECT_TRUE(Sha256::isHexDigest(std::string(64, 'F')));
    EXPECT_FALSE(Sha256::isHexDigest(std::string(63, 'a')));
    // The length is right here, so only the check of each digit can refuse it.
    EXPECT_FALSE(Sha256::isHexDigest(std::string(63, 'a') + "g"));
}

// Files are read in 64 KiB pieces: one spanning several pieces hashes like its bytes at once.
TEST(Sha256Test, AFileHashesLikeItsBytesAndAMissingOneHasNoDigest) {
    const vz::test::TempDir dir("sha");
    std::string bytes;
    // 200000 bytes make three full pieces of 65536 and a last one of 3392. The pattern repeats
    // every 251 bytes, which does not divide 65536, so a piece read twice or out of order changes
    // the digest.
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // they are hashed.
    std::ofstream(dir.file("loop.ogg"), std::ios::binary) << bytes;
    EXPECT_EQ(Sha256::fileHex(dir.file("loop.ogg")), Sha256::hex(std::string_view(bytes)));
    // An empty file still has a digest, that of no bytes, which keeps it apart from a missing one.
    std::ofstream(dir.file("empty"), std::ios::binary).flush();
    EXPECT_EQ(Sha256::fileHex(dir.file("empty")), Sha256::hex(std::string_view("")));
    EXPECT_EQ(Sha256::fileHex(dir.file("missing.ogg")), std::nullopt);
    EXPECT_EQ(Sha256::fileHex(dir.path), std::nullopt);  // a folder is not a file
}

TEST(CatalogIndexTest, ReadsLocationsAndSkipsOnlyBrokenEntries) {
    std::vector<std::string> warnings;
    auto index = CatalogIndex::parse(R"({"format": 1, "packs": {
        "lofi": {"locations": ["packs/lofi/manifest.json"]},
        "evil": {"locations": ["../../outside.json"]},
        "odd": {"locations": "packs/odd/manifest.json"},
        "empty": {"locations": []}}})",
                                     &warnings);
    ASSERT_TRUE(index) << index.failure().describe();
    EXPECT_EQ(index->locationsOf("lofi"), std::vector<std::string>{"packs/lofi/manifest.json"});
    EXPECT_TRUE(index->locationsOf("evil").empty());
    EXPECT_TRUE(index->locationsOf("odd").empty());
    EXPECT_TRUE(index->locationsOf("empty").empty());
    EXPECT_TRUE(index->locationsOf("nope").empty());
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(CatalogIndexTest, UnusableDocumentsFail) {
    for (const char* bad :
         {"", "{", R"({"format": 1, "packs": {"a": {"locations": [)", "[]", "null", R"({"packs": {}})",
          R"({"format": 2, "packs": {}})", R"({"format": "1", "packs": {}})", R"({"format": 1})",
          R"({"format": 1, "packs": []})"}) {
        const auto index = CatalogIndex::parse(bad);
        ASSERT_FALSE(index) << bad;
        EXPECT_FALSE(index.failure().userMessage.empty()) << bad;
    }
}

TEST(ContentManifestTest, ValidManifestIsIndexedAndNormalised) {
    auto m = ContentManifest::parse(
        manifestWith(entry("pack.json", "5") + "," + entry("loops/a.ogg", "7", std::string(64, 'B'))));
    ASSERT_TRUE(m) << m.failure().describe();
    EXPECT_EQ(m->key(), "lofi");
    ASSERT_NE(m->find("loops/a.ogg"), nullptr);
    EXPECT_EQ(m->find("loops/a.ogg")->sha256, std::string(64, 'b'));
    EXPECT_EQ(m->find("loops/b.ogg"), nullptr);
    EXPECT_EQ(m->totalSize(), 12);
}

TEST(ContentManifestTest, AnyBadEntryRejectsTheManifest) {
    const std::string pj = entry("pack.json") + ",";
    const std::string cases[] = {
        manifestWith(entry("loops/a.ogg")),                             // no pack.json
        manifestWith(pj + entry("../a.ogg")),                           // escapes the folder
        manifestWith(pj + entry("/abs.ogg")),                           // absolute
        manifestWith(pj + entry("a\\\\b.ogg")),                         // backslash
        manifestWith(pj + entry("a.ogg", "-1")),                        // negative size
        manifestWith(pj + entry("a.ogg", "1.5")),                       // not an integer
        manifestWith(pj + entry("a.ogg", "99999999999999999999")),      // out of range
        manifestWith(pj + entry("a.ogg", "10", "abc")),                 // short hash
        manifestWith(pj + entry("a.ogg", "10", std::string(64, 'z'))),  // not hex
        manifestWith(pj + entry("pack.json")),                          // listed twice
        manifestWith(pj + R"({"path": "a.ogg", "size": 1})"),           // no hash
        manifestWith(pj + "7"),                                         // not an object
        manifestWith(entry("pack.json"), ""),                           // empty key
        R"({"format": 1, "files": []})",
        R"({"format": 1, "key": "k", "files": {}})",
        manifestWith(entry("pack.json")).substr(0, 40),  // truncated
    };
    for (const std::string& text : cases) {
        const auto m = ContentManifest::parse(text);
        ASSERT_FALSE(m) << text;
        EXPECT_FALSE(m.failure().userMessage.empty()) << text;
    }
}

// The numbers agree with each other: 132300 samples at 44100 Hz last 3000 ms. Other tests replace
// exact pieces of this text, so a change of spacing or order here must be repeated there.
const char* kPackJson =
    R"({"format": 1, "assetName": "lofi", "tempo": 80, "barLength": 3000, "barSamples": 132300,
  "tutorialMarks": ["DR", "BS"],
  "groups": [{"assetName": "lofi_drums", "groupName": "Drums", "mark": "DR", "color": [0.95, 0.45, 0.35, 1.0],
              "audioClips": ["loops/d1.ogg", "loops/d2.ogg"], "sprites": ["tiles/d.png", "tiles/d.png"]}]})";

TEST(PackContentDescriptorTest, ReadsEveryField) {
    auto d = PackContentDescriptor::parse(kPackJson);
    ASSERT_TRUE(d) << d.failure().describe();
    EXPECT_EQ(d->assetName, "lofi");
    EXPECT_EQ(d->tempo, 80);
    EXPECT_EQ(d->barLength, 3000);
    EXPECT_EQ(d->barSamples, 132300);
    EXPECT_EQ(d->tutorialMarks, (std::vector<std::string>{"DR", "BS"}));
    ASSERT_EQ(d->groups.size(), 1u);
    const auto& g = d->groups[0];
    EXPECT_EQ(g.assetName, "lofi_drums");
    EXPECT_EQ(g.groupName, "Drums");
    EXPECT_EQ(g.mark, "DR");
    EXPECT_FLOAT_EQ(g.color[1], 0.45f);
    EXPECT_EQ(g.audioClips, (std::vector<std::string>{"loops/d1.ogg", "loops/d2.ogg"}));
    EXPECT_EQ(g.sprites.size(), 2u);

    auto defaults =
        PackContentDescriptor::parse(R"({"format": 1, "assetName": "p", "barSamples": 70560, "groups": []})");
    ASSERT_TRUE(defaults) << defaults.failure().describe();
    EXPECT_EQ(defaults->tempo, 150);
    EXPECT_EQ(defaults->barLength, 1600);
    EXPECT_TRUE(defaults->tutorialMarks.empty());
}

// A server's names and marks of any length are kept as far as a label can show them, cut on a
// code point, and the tutorial's marks cut alike still name their group.
TEST(PackContentDescriptorTest, OverlongNamesAndMarksAreShortened) {
    std::string longName, longMark;
    while (longName.size() < 5000) longName += "K\xC3\xB6ln ";
    while (longMark.size() < 3000) longMark += "\xE2\x82\xAC";
    std::string text = kPackJson;
    text.replace(text.find(R"("Drums")"), 7, "\"" + longName + "\"");
    text.replace(text.find(R"("mark": "DR")"), 12, R"("mark": ")" + longMark + "\"");
    text.replace(text.find(R"(["DR", "BS"])"), 12, R"([")" + longMark + R"(", "BS"])");
    auto d = PackContentDescriptor::parse(text);
    ASSERT_TRUE(d) << d.failure().describe();
    const auto& g = d->groups.at(0);
    for (const std::string* s : {&g.groupName, &g.mark}) {
        EXPECT_LE(s->size(), ContentJson::kMaxShownBytes + 3);
        EXPECT_EQ(s->substr(s->size() - 3), "\xE2\x80\xA6");
    }
    EXPECT_EQ(longName.rfind(g.groupName.substr(0, g.groupName.size() - 3), 0), 0u);
    EXPECT_EQ(g.mark.size() % 3, 0u) << "a code point was split";
    EXPECT_EQ(d->tutorialMarks.at(0), g.mark);
    EXPECT_EQ(d->tutorialMarks.at(1), "BS");
}

TEST(PackContentDescriptorTest, MalformedDescriptorsFailWithAReason) {
    auto with = [](const std::string& from, const std::string& to) {
        std::string s = kPackJson;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kPackJson).substr(0, 120), "syntax"},
        {with(R"("format": 1)", R"("format": 3)"), "format"},
        {with(R"("assetName": "lofi")", R"("assetName": "")"), "assetName"},
        {with(R"("barLength": 3000)", R"("barLength": 0)"), "barLength"},
        {with(R"("barSamples": 132300)", R"("barSamples": "many")"), "barSamples"},
        {with(R"("barSamples": 132300)", R"("barSamples": 4294967296)"), "barSamples"},
        {with(R"(, "tiles/d.png"])", R"(])"), "sprites"},
        {with(R"("loops/d2.ogg")", R"("../d2.ogg")"), "audioClips[1]"},
        {with(R"("tiles/d.png",)", R"(3,)"), "sprites[0]"},
        {with(R"([0.95, 0.45, 0.35, 1.0])", R"([0.95, 0.45])"), "color"},
        {with(R"([0.95, 0.45, 0.35, 1.0])", R"([0.95, "x", 0.35, 1.0])"), "color[1]"},
        {with(R"("mark": "DR")", R"("mark": 7)"), "mark"},
        {with(R"("audioClips": ["loops/d1.ogg", "loops/d2.ogg"], )", ""), "audioClips"},
    };
    for (const auto& [text, what] : cases) {
        const auto d = PackContentDescriptor::parse(text);
        ASSERT_FALSE(d) << text;
        const std::string& error = d.failure().userMessage;
        EXPECT_NE(error.find(what), std::string::npos) << "error \"" << error << "\" should name " << what;
    }
}

TEST(PackContentDescriptorTest, EveryNamedFileMustBeInTheManifest) {
    auto d = PackContentDescriptor::parse(kPackJson);
    ASSERT_TRUE(d);
    auto full = ContentManifest::parse(manifestWith(entry("pack.json") + "," + entry("loops/d1.ogg") + "," +
                                                    entry("loops/d2.ogg") + "," + entry("tiles/d.png")));
    ASSERT_TRUE(full) << full.failure().describe();
    EXPECT_EQ(d->mismatchWith(*full), "");
    auto missing = ContentManifest::parse(
        manifestWith(entry("pack.json") + "," + entry("loops/d1.ogg") + "," + entry("tiles/d.png")));
    EXPECT_NE(d->mismatchWith(*missing).find("loops/d2.ogg"), std::string::npos);
    auto otherKey =
        ContentManifest::parse(manifestWith(entry("pack.json") + "," + entry("loops/d1.ogg") + "," +
                                                entry("loops/d2.ogg") + "," + entry("tiles/d.png"),
                                            "other"));
    EXPECT_NE(d->mismatchWith(*otherKey).find("key"), std::string::npos);
}

}  // namespace
