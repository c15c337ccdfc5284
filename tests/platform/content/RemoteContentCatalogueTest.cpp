#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ContentTestServer.h"
#include "PackFixture.h"
#include "platform/content/ContentManifest.h"
#include "platform/content/RemoteContentCatalogue.h"
#include "platform/content/Sha256.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace vz::platform;
using vz::test::ContentTestServer;
using vz::test::Fault;
using vz::test::PackFixture;
using vz::test::waitFor;

namespace {

// kLoop spells this key out again in its path, so the two constants have to change together.
const std::string kKey = "test_pack";
const std::string kLoop = "packs/test_pack/loops/drums_2.ogg";

// What the app's pack loading does with the catalogue, step by step.
struct Flow {
    // The defaults mark steps that were not reached: a size of -1 means the size was never asked
    // for, while 0 means it was asked for and nothing needs downloading.
    std::vector<ContentLocation> locations;
    bool lookupOk = false;
    int64_t size = -1;
    bool downloadAttempted = false;
    bool downloadOk = false;
    std::vector<float> progress;
    std::shared_ptr<const PackContentData> data;
    std::string loadError;
};

// Hands back the result of waitFor, so callers put it in an EXPECT or ASSERT to make an operation
// that never finishes show up as a failure.
template <typename T>
bool wait(const ContentHandle<T>& h) {
    return waitFor([&] { return h.isDone(); });
}

class CatalogueTest : public ::testing::Test {
protected:
    // pack_ and server_ are built from dir_, which works only because tmp_ and dir_ are declared
    // before them: members are initialised in declaration order, whatever this list says.
    CatalogueTest() : pack_(dir_ / "server"), server_(pack_.remote()) {}

    // The pack is on disk before the server starts. A failed ASSERT in SetUp makes gtest skip the
    // test body, so no test runs against a server that did not come up.
    void SetUp() override {
        Log::setEcho(false);
        pack_.buildPack(kKey);
        ASSERT_TRUE(server_.start());
    }
    // Also runs after tests that stopped the server themselves, so stop() has to accept a second
    // call.
    void TearDown() override {
        server_.stop();
        Log::setEcho(true);
    }

    // The base address is read here, once per catalogue. ServerDownFailsCleanlyAndARetrySucceeds
    // calls this while the server is stopped, so baseUrl() must give the final address even then.
    std::unique_ptr<RemoteContentCatalogue> catalogue(const std::string& cacheName = "cache") {
        return std::make_unique<RemoteContentCatalogue>(server_.baseUrl(), (dir_ / cacheName).string());
    }

    static Flow open(RemoteContentCatalogue& c, const std::string& key = kKey) {
        Flow f;
        auto lookup = c.lookUpLocations(key);
        EXPECT_TRUE(wait(lookup));
        f.locations = lookup.result();
        f.lookupOk = lookup.succeeded();
        RemoteContentCatalogue::release(lookup);
        EXPECT_FALSE(RemoteContentCatalogue::isValid(lookup));
        if (f.locations.empty()) return f;
        auto size = c.getDownloadSize(key);
        EXPECT_TRUE(wait(size));
        f.size = size.result();
        if (f.size > 0) {
            f.downloadAttempted = true;
            auto dl = c.downloadDependencies(key);
            while (!dl.isDone()) {
                f.progress.push_back(dl.percentComplete());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            f.progress.push_back(dl.percentComplete());
            f.downloadOk = dl.result();
            RemoteContentCatalogue::release(dl);
        }
        RemoteContentCatalogue::release(size);
        auto load = c.loadContent(f.locations.front());
        EXPECT_TRUE(wait(load));
        if (load.succeeded()) f.data = load.result();
        f.loadError = load.cause();
        return f;
    }

    // objects/ holds only files named by their own hash, tmp/ is empty, and every manifest the
    // cache records as complete has all its files.
    void expectCacheConsistent(const std::string& cacheName = "cache") {
        const fs::path root = dir_ / cacheName;
        for (const auto& e : fs::directory_iterator(root / "objects")) {
            EXPECT_EQ(Sha256::hex(std::string_view(PackFixture::readFile(e.path()))),
                      e.path().filename().string());
        }
        EXPECT_TRUE(fs::is_empty(root / "tmp"));
        for (const auto& e : fs::directory_iterator(root / "index")) {
            if (e.path().filename().string().rfind("manifest-", 0) != 0) continue;
            auto m = ContentManifest::parse(PackFixture::readFile(e.path()));
            ASSERT_TRUE(m) << m.failure().describe();
            for (const auto& f : m->files()) EXPECT_TRUE(fs::exists(root / "objects" / f.sha256)) << f.path;
        }
    }

    // Gives the name a served file has in objects/. It hashes what is on the server now, so after
    // a putFile() it names the new version, not the one cached earlier.
    std::string objectOf(const std::string& remotePath) {
        return Sha256::hex(std::string_view(PackFixture::readFile(pack_.remote() / remotePath)));
    }

    // `from` is a Log::lineCount() taken just before the action under test, which keeps lines from
    // earlier cases from satisfying the search.
    bool logHas(size_t from, const std::string& text) {
        for (const auto& line : Log::linesSince(from)) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Declared first and therefore destroyed last, so the folder outlives the server and the
    // fixture that use it.
    vz::test::TempDir tmp_{"content"};
    const fs::path dir_ = tmp_.path;
    PackFixture pack_;
    ContentTestServer server_;
};

TEST_F(CatalogueTest, DownloadsVerifiesAndLoadsAPack) {
    auto c = catalogue();
    Flow f = open(*c);
    ASSERT_EQ(f.locations.size(), 1u);
    EXPECT_EQ(f.locations[0], (ContentLocation{kKey, "packs/test_pack/manifest.json"}));
    EXPECT_EQ(f.size, pack_.packBytes(kKey));
    EXPECT_TRUE(f.downloadOk);
    for (size_t i = 1; i < f.progress.size(); ++i) EXPECT_GE(f.progress[i], f.progress[i - 1]);
    EXPECT_EQ(f.progress.back(), 1.0f);
    ASSERT_TRUE(f.data) << f.loadError;

    const PackContentData& d = *f.data;
    EXPECT_EQ(d.assetName, kKey);
    EXPECT_EQ(d.tempo, 120);
    EXPECT_EQ(d.barLength, 2000);
    EXPECT_EQ(d.barSamples, 88200);
    EXPECT_EQ(d.tutorialMarks, (std::vector<std::string>{"DR", "BS"}));
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[0].assetName, kKey + "_drums");
    EXPECT_EQ(d.groups[1].assetName, kKey + "_bass");
    EXPECT_EQ(d.groups[1].groupName, "Bass Line");
    EXPECT_EQ(d.groups[1].mark, "BS");
    EXPECT_FLOAT_EQ(d.groups[1].color[2], 0.9f);
    ASSERT_EQ(d.groups[0].audioClips.size(), 2u);
    ASSERT_EQ(d.groups[0].sprites.size(), 2u);
    for (const auto& g : d.groups) {
        for (const auto& clip : g.audioClips) {
            ASSERT_TRUE(clip);
            EXPECT_EQ(clip->channels(), 2);
            EXPECT_EQ(clip->frames().count(), 88200);  // one bar
        }
    }
    EXPECT_NE(d.groups[0].audioClips[0], d.groups[0].audioClips[1]);
    EXPECT_EQ(d.groups[0].sprites[0], d.groups[0].sprites[1]);  // one file, decoded once
    const auto& tile = *d.groups[0].sprites[0];
    EXPECT_EQ(tile.width(), 48);
    EXPECT_EQ(tile.height(), 32);
    EXPECT_EQ(tile.pixels()[0], 0xff);
    EXPECT_EQ(tile.pixels()[1], 0x80);
    EXPECT_EQ(tile.pixels()[2], 0x40);
    EXPECT_EQ(tile.pixels()[3], 0xff);
    EXPECT_EQ(d.pcmBytes(), 3 * 88200 * 2 * 2);
    expectCacheConsistent();

    // Opened again: nothing left to download, and no pack file is fetched.
    const int loopRequests = server_.requests(kLoop);
    const int manifestRequests = server_.requests(pack_.manifestLocation(kKey));
    Flow again = open(*c);
    EXPECT_EQ(again.size, 0);
    EXPECT_FALSE(again.downloadAttempted);
    ASSERT_TRUE(again.data) << again.loadError;
    EXPECT_EQ(server_.requests(kLoop), loopRequests);
    EXPECT_EQ(server_.requests(pack_.manifestLocation(kKey)), manifestRequests);  // read once per run
}

TEST_F(CatalogueTest, ACachedPackOpensWithTheServerDown) {
    // The catalogue is a temporary that is gone at the end of this statement, so only the files on
    // disk carry over to the next one.
    ASSERT_TRUE(open(*catalogue()).data);
    server_.stop();
    auto restarted = catalogue();  // a later run of the app, offline
    Flow f = open(*restarted);
    ASSERT_EQ(f.locations.size(), 1u);
    EXPECT_EQ(f.size, 0);
    EXPECT_FALSE(f.downloadAttempted);
    EXPECT_TRUE(f.data) << f.loadError;
}

// The cache alone tells which keys are downloaded, asking the server nothing: none before any
// catalogue was read, the opened one after (also in a later run with the server down), and not
// a key whose cached file went missing.
TEST_F(CatalogueTest, TheCacheTellsWhichKeysAreDownloadedWithoutAsking) {
    pack_.buildPack("other_pack");
    auto downloaded = [](RemoteContentCatalogue& c) {
        auto h = c.downloadedKeys({kKey, "other_pack", "no_such_pack"});
        EXPECT_TRUE(wait(h));
        EXPECT_TRUE(h.succeeded()) << h.cause();
        return h.result();
    };
    auto c = catalogue();
    EXPECT_TRUE(downloaded(*c).empty());
    EXPECT_EQ(server_.requests("catalog.json"), 0);
    ASSERT_TRUE(open(*c).data);
    const int asked =
        server_.requests("catalog.json") + server_.requests(pack_.manifestLocation("other_pack"));
    EXPECT_GT(asked, 0);
    EXPECT_EQ(downloaded(*c), std::vector<std::string>{kKey});
    EXPECT_EQ(server_.requests("catalog.json") + server_.requests(pack_.manifestLocation("other_pack")),
              asked);

    server_.stop();
    auto later = catalogue();
    EXPECT_EQ(downloaded(*later), std::vector<std::string>{kKey});
    fs::remove(dir_ / "cache" / "objects" / objectOf(kLoop));
    EXPECT_TRUE(downloaded(*later).empty());
}

// An unknown key is an answer, not an error: the lookup succeeds with an empty list. An
// unreachable server also gives an empty list, but with a failed lookup.
TEST_F(CatalogueTest, AnUnknownKeyHasNoLocations) {
    auto c = catalogue();
    auto lookup = c->lookUpLocations("no_such_pack");
    ASSERT_TRUE(wait(lookup));
    EXPECT_TRUE(lookup.succeeded());
    EXPECT_TRUE(lookup.result().empty());
    auto size = c->getDownloadSize("no_such_pack");
    ASSERT_TRUE(wait(size));
    // A result of 0 alone would look like a fully cached pack; the Failed status is what tells the
    // two apart.
    EXPECT_EQ(size.result(), 0);
    EXPECT_EQ(size.status(), ContentStatus::Failed);
}

TEST_F(CatalogueTest, ServerDownFailsCleanlyAndARetrySucceeds) {
    server_.stop();
    auto c = catalogue();
    const size_t mark = Log::lineCount();
    Flow f = open(*c);
    EXPECT_TRUE(f.locations.empty());
    EXPECT_FALSE(f.lookupOk);
    EXPECT_FALSE(f.data);
    EXPECT_TRUE(logHas(mark, "cannot read the catalogue"));
    // The other operations fail cleanly too, even when asked out of order.
    auto size = c->getDownloadSize(kKey);
    // Started without waiting for the size query, so the three operations may overlap while the
    // server is down.
    auto dl = c->downloadDependencies(kKey);
    auto load = c->loadContent({kKey, pack_.manifestLocation(kKey)});
    ASSERT_TRUE(wait(size) && wait(dl) && wait(load));
    // Either 0 or a negative size is accepted for a failure, as neither makes open() start a
    // download.
    EXPECT_LE(size.result(), 0);
    EXPECT_FALSE(dl.result());
    EXPECT_EQ(load.status(), ContentStatus::Failed);
    EXPECT_FALSE(load.result());
    expectCacheConsistent();

    ASSERT_TRUE(server_.start());  // same address, now healthy
    // The same catalogue object is used again, so a failed read of the catalogue must not be
    // remembered as its final state.
    Flow retry = open(*c);
    EXPECT_TRUE(retry.downloadOk);
    EXPECT_TRUE(retry.data) << retry.loadError;
    expectCacheConsistent();
}

// One broken response from the server at a time; each must fail the open, leave the cache
// consistent, and be followed by a successful retry once the server is healthy.
TEST_F(CatalogueTest, BrokenResponsesFailCleanlyAndARetrySucceeds) {
    const std::string manifest = pack_.manifestLocation(kKey);
    struct Case {
        std::string path;
        Fault fault;
        std::string logged;
    };
    // `logged` is a piece of the expected log line and shows which check must catch the fault. A
    // shortened loop is caught by comparing it with the manifest, but a flipped byte leaves the
    // length alone, so only the SHA-256 can reveal it.
    const Case cases[] = {
        {"catalog.json", Fault::NotFound, "HTTP 404"},
        {"catalog.json", Fault::ServerError, "HTTP 500"},
        {"catalog.json", Fault::FirstHalf, "catalog.json from"},
        {"catalog.json", Fault::Garbage, "malformed"},
        {"catalog.json", Fault::CutMidBody, "network error"},
        {manifest, Fault::NotFound, "HTTP 404"},
        {manifest, Fault::ServerError, "HTTP 500"},
        {manifest, Fault::FirstHalf, "is malformed"},
        {manifest, Fault::Garbage, "is malformed"},
        {manifest, Fault::CutMidBody, "network error"},
        {kLoop, Fault::NotFound, "HTTP 404"},
        {kLoop, Fault::ServerError, "HTTP 500"},
        {kLoop, Fault::CutMidBody, "network error"},
        {kLoop, Fault::FlippedByte, "SHA-256"},
        {kLoop, Fault::FirstHalf, "the manifest says"},
        {kLoop, Fault::Garbage, "the manifest says"},
        {"packs/test_pack/pack.json", Fault::FlippedByte, "SHA-256"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path + " fault " + std::to_string(static_cast<int>(k.fault)));
        // A new cache for each case: the retry at the end of a case fills its cache, and with
        // those files present the next fault would never be met.
        const std::string cacheName = "cache" + std::to_string(n++);
        auto c = catalogue(cacheName);
        server_.setFault(k.path, k.fault);
        const size_t mark = Log::lineCount();
        Flow f = open(*c);
        EXPECT_FALSE(f.data);
        EXPECT_TRUE(logHas(mark, k.logged)) << "expected a log line with \"" << k.logged << "\"";
        expectCacheConsistent(cacheName);
        // Bytes that failed the checks must not be stored under the hash of the good file, or
        // later opens would take them for the real loop.
        if (k.path == kLoop) {
            EXPECT_TRUE(f.downloadAttempted);
            EXPECT_FALSE(fs::exists(dir_ / cacheName / "objects" / objectOf(kLoop)));
        }

        server_.clearFaults();
        // Retries with the same catalogue and the same cache, so whatever the failure left behind
        // must not block the second attempt.
        Flow retry = open(*c);
        EXPECT_TRUE(retry.data) << retry.loadError;
        expectCacheConsistent(cacheName);
    }
}

// Packs that are wrong at the source (their manifest matches them): the download succeeds, the
// load fails with a log line naming the problem, and a corrected pack on the server then opens.
TEST_F(CatalogueTest, MalformedPacksFailWithAClearLogLine) {
    // The good versions are kept before any case overwrites them; the end of each case puts them
    // back.
    const std::string goodPackJson = pack_.packJson(kKey);
    const std::string goodLoop = PackFixture::readFile(pack_.packDir(kKey) / "loops/drums_2.ogg");
    const std::string goodTile = PackFixture::readFile(pack_.packDir(kKey) / "tiles/bass.png");
    // `from` has to occur in the text. If it does not, find() returns npos and replace() throws
    // std::out_of_range, so a changed pack.json layout cannot turn a case into an unmodified pack
    // unnoticed.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string file;
        std::string bytes;
        std::string logged;
    };
    // Cases aim at different stages of loading. The extra bass loop leaves two loops for one tile,
    // hence "1 sprites". The 40 bytes of PNG keep the 8-byte signature and the 25-byte header
    // chunk, so that file passes as a PNG and fails only in decoding, while the GIF text fails on
    // the signature.
    const Case cases[] = {
        {"pack.json", goodPackJson.substr(0, goodPackJson.size() / 2), "pack.json is malformed"},
        {"pack.json", "[1, 2, 3]", "pack.json is malformed: not a JSON object"},
        {"pack.json", replace(goodPackJson, "\"tiles/bass.png\"", "\"tiles/ghost.png\""),
         "names tiles/ghost.png, which the manifest does not list"},
        {"pack.json",
         replace(goodPackJson, "\"loops/bass_1.ogg\"", "\"loops/bass_1.ogg\", \"loops/drums_1.ogg\""),
         "1 sprites"},
        {"pack.json", replace(goodPackJson, "\"assetName\": \"test_pack\"", "\"assetName\": \"other_pack\""),
         "is not the manifest's key"},
        {"pack.json", replace(goodPackJson, "\"loops/drums_1.ogg\"", "\"../drums_1.ogg\""), "unsafe path"},
        {"loops/drums_2.ogg", "OggS" + std::string(3000, '\x11'), "loops/drums_2.ogg does not decode"},
        {"loops/drums_2.ogg", std::string(), "loops/drums_2.ogg does not decode"},
        {"tiles/bass.png", "GIF89a not really", "tiles/bass.png is not a PNG"},
        {"tiles/bass.png", goodTile.substr(0, 40), "tiles/bass.png does not decode"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.logged);
        const std::string cacheName = "cache" + std::to_string(n++);
        // Done before the catalogue is created, and putFile() refreshes the manifest, so the
        // broken file passes the size and hash checks and the fault surfaces in the load.
        pack_.putFile(kKey, k.file, k.bytes);
        auto c = catalogue(cacheName);
        const size_t mark = Log::lineCount();
        Flow f = open(*c);
        EXPECT_TRUE(f.downloadOk);
        EXPECT_FALSE(f.data);
        EXPECT_TRUE(logHas(mark, "cannot load pack test_pack: ")) << f.loadError;
        EXPECT_TRUE(logHas(mark, k.logged)) << f.loadError;
        expectCacheConsistent(cacheName);

        // All three files are restored, whichever one the case broke. Rewriting an intact file
        // with the same bytes leaves its hash unchanged.
        pack_.putFile(kKey, "pack.json", goodPackJson);
        pack_.putFile(kKey, "loops/drums_2.ogg", goodLoop);
        pack_.putFile(kKey, "tiles/bass.png", goodTile);
        // Still the same catalogue, which must therefore pick up the new manifest after a failed
        // load. After a successful one it keeps the manifest it has read, as
        // AFailedUpdateKeepsTheCachedVersionUsable shows.
        Flow fixed = open(*c);
        EXPECT_GT(fixed.size, 0);
        EXPECT_TRUE(fixed.data) << fixed.loadError;
    }
}

// Damaged files of the cache (the same size, other bytes) are all found in one pass and fetched
// again within the same opening, each once: not one failed opening per damaged file.
TEST_F(CatalogueTest, EveryDamagedCacheFileIsFetchedAgainInTheSameOpening) {
    auto c = catalogue();
    ASSERT_TRUE(open(*c).data);
    std::vector<std::string> damaged;
    for (const auto& e : fs::recursive_directory_iterator(pack_.packDir(kKey))) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name == "manifest.json") continue;
        damaged.push_back(fs::relative(e.path(), pack_.remote()).generic_string());
    }
    ASSERT_GE(damaged.size(), 4u);
    std::map<std::string, int> before;
    for (const std::string& path : damaged) {
        const fs::path object = dir_ / "cache" / "objects" / objectOf(path);
        PackFixture::writeFile(object, std::string(fs::file_size(object), '\0'));
        before[path] = server_.requests(path);
    }

    const size_t mark = Log::lineCount();
    auto load = c->loadContent({kKey, pack_.manifestLocation(kKey)});
    ASSERT_TRUE(wait(load));
    EXPECT_EQ(load.status(), ContentStatus::Succeeded) << load.cause();
    EXPECT_TRUE(load.result());
    EXPECT_TRUE(logHas(mark, "damaged"));
    for (const std::string& path : damaged) EXPECT_EQ(server_.requests(path), before[path] + 1) << path;
    expectCacheConsistent();

    // With the server gone the damage cannot be mended: the opening fails, and says why.
    const fs::path object = dir_ / "cache" / "objects" / objectOf(kLoop);
    PackFixture::writeFile(object, std::string(fs::file_size(object), '\0'));
    server_.stop();
    auto offline = c->loadContent({kKey, pack_.manifestLocation(kKey)});
    ASSERT_TRUE(wait(offline));
    EXPECT_EQ(offline.status(), ContentStatus::Failed);
    EXPECT_NE(offline.cause().find("damaged"), std::string::npos) << offline.cause();
    EXPECT_FALSE(fs::exists(object));
}

TEST_F(CatalogueTest, AFailedUpdateKeepsTheCachedVersionUsable) {
    auto c = catalogue();
    ASSERT_TRUE(open(*c).data);
    // The server publishes a longer loop, but it cannot be fetched yet.
    pack_.putFile(kKey, "loops/drums_1.ogg", PackFixture::oggLoop(4.0, 330.0));
    server_.setFault("packs/test_pack/loops/drums_1.ogg", Fault::ServerError);
    EXPECT_EQ(open(*c).size, 0);  // this run keeps the manifest it has read
    c = catalogue();              // the next run sees the update
    Flow f = open(*c);
    EXPECT_GT(f.size, 0);
    EXPECT_FALSE(f.downloadOk);
    ASSERT_TRUE(f.data) << f.loadError;  // the complete older version still opens
    EXPECT_EQ(f.data->groups[0].audioClips[0]->frames().count(), 88200);
    expectCacheConsistent();

    server_.clearFaults();
    Flow updated = open(*c);
    EXPECT_TRUE(updated.downloadOk);
    ASSERT_TRUE(updated.data) << updated.loadError;
    EXPECT_EQ(updated.data->groups[0].audioClips[0]->frames().count(), 176400);
}

TEST_F(CatalogueTest, ReleasingARunningDownloadCancelsIt) {
    auto c = catalogue();
    server_.setFault(kLoop, Fault::Trickle);
    auto dl = c->downloadDependencies(kKey);
    // Waits until the loop has been requested, so that the release hits a transfer in progress
    // rather than one that has not begun.
    ASSERT_TRUE(waitFor([&] { return server_.requests(kLoop) > 0; }));
    EXPECT_FALSE(dl.isDone());
    EXPECT_LT(dl.percentComplete(), 1.0f);
    const auto t0 = std::chrono::steady_clock::now();
    // The checks below follow without any waiting, so release() must return quickly and yet only
    // once the partial file is gone from tmp/.
    RemoteContentCatalogue::release(dl);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(fs::exists(dir_ / "cache" / "objects" / objectOf(kLoop)));
    expectCacheConsistent();
}

TEST_F(CatalogueTest, LeftoverTempFilesAreClearedOnStart) {
    // The cache does not exist yet, so its tmp folder is made by hand. The check comes right after
    // construction, which means the constructor must do the clearing and create the other folders.
    fs::create_directories(dir_ / "cache" / "tmp");
    PackFixture::writeFile(dir_ / "cache" / "tmp" / "123-0.part", "half a loop");
    auto c = catalogue();
    expectCacheConsistent();
}

}  // namespace
