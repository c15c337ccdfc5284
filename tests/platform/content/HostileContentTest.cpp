// Hostile content from a real server on 127.0.0.1: a catalogue that lists one manifest half a
// million times, loops that decode far past their bars, tiles whose decoded size passes the
// pack's budget, and a download that drips. Memory is the process's peak RSS, reset before each
// case; time is what releasing a handle (quitting) takes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ContentTestServer.h"
#include "PackFixture.h"
#include "platform/content/PackContentLoader.h"
#include "platform/content/RemoteContentCatalogue.h"
#include "platform/core/Log.h"
#include "support/PeakMemory.h"

namespace fs = std::filesystem;
using namespace vz::platform;
using vz::test::ContentTestServer;
using vz::test::Fault;
using vz::test::PackFixture;
using vz::test::PeakMemory;
using vz::test::waitFor;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kKey = "test_pack";

template <typename T>
bool wait(const ContentHandle<T>& h) {
    return waitFor([&] { return h.isDone(); });
}

std::string makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "vz_hostile_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

class HostileContent : public ::testing::Test {
protected:
    HostileContent() : dir_(makeTempDir()), pack_(dir_ / "server"), server_(pack_.remote()) {}
    ~HostileContent() override {
        server_.stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        Log::setEcho(false);
        ASSERT_FALSE(dir_.empty());
        pack_.buildPack(kKey);
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override { Log::setEcho(true); }

    std::unique_ptr<RemoteContentCatalogue> catalogue(HttpOptions http = {}) {
        return std::make_unique<RemoteContentCatalogue>(server_.baseUrl(), (dir_ / "cache").string(), http);
    }
    // Downloads the key; false and `error` when that fails.
    static bool download(RemoteContentCatalogue& c, std::string& error, Failure::Kind* failure = nullptr) {
        auto dl = c.downloadDependencies(kKey);
        EXPECT_TRUE(wait(dl));
        error = dl.cause();
        if (failure && dl.failure()) *failure = dl.failure()->kind;
        return dl.result();
    }
    // Loads the key's first location; the error and failure when it does not load.
    static std::shared_ptr<const PackContentData> load(RemoteContentCatalogue& c, std::string& error,
                                                       Failure::Kind& failure) {
        auto lookup = c.lookUpLocations(kKey);
        EXPECT_TRUE(wait(lookup));
        if (lookup.result().empty()) return nullptr;
        auto h = c.loadContent(lookup.result().front());
        EXPECT_TRUE(wait(h));
        error = h.cause();
        failure = h.failure() ? h.failure()->kind : Failure::Kind::Other;
        return h.result();
    }
    void writeCatalogListing(const std::string& location, size_t times) {
        nlohmann::json locations = nlohmann::json::array();
        for (size_t i = 0; i < times; ++i) locations.push_back(location);
        nlohmann::json doc = {{"format", 1}, {"packs", {{kKey, {{"locations", locations}}}}}};
        PackFixture::writeFile(pack_.remote() / "catalog.json", doc.dump());
    }

    fs::path dir_;
    PackFixture pack_;
    ContentTestServer server_;
};

TEST_F(HostileContent, ACatalogueListingOneManifestHalfAMillionTimesOpensThePackInBoundedMemory) {
    const std::string manifest = pack_.manifestLocation(kKey);
    writeCatalogListing(manifest, 500000);
    ASSERT_LT(fs::file_size(pack_.remote() / "catalog.json"), HttpOptions{}.maxTextBytes);
    PeakMemory peak;
    auto c = catalogue();
    auto lookup = c->lookUpLocations(kKey);
    ASSERT_TRUE(wait(lookup));
    ASSERT_EQ(lookup.result().size(), 1u);
    EXPECT_EQ(lookup.result().front().internalId, manifest);
    std::string error;
    ASSERT_TRUE(download(*c, error)) << error;
    Failure::Kind failure = Failure::Kind::Other;
    auto data = load(*c, error, failure);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->groups.size(), 2u);
    EXPECT_EQ(server_.requests(manifest), 1);  // one distinct location, one manifest request
    EXPECT_TRUE(peak.under(200.0)) << peak.growthMiB() << " MiB";
}

TEST_F(HostileContent, QuittingWhileAHugeCatalogueIsReadOrADownloadDripsTakesUnderASecond) {
    writeCatalogListing(pack_.manifestLocation(kKey), 500000);
    auto c = catalogue();
    auto lookup = c->lookUpLocations(kKey);
    ASSERT_TRUE(waitFor([&] { return server_.requests("catalog.json") > 0; }));
    auto t0 = Clock::now();
    RemoteContentCatalogue::release(lookup);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));

    pack_.buildPack(kKey);  // a normal catalogue again
    const std::string loop = "packs/test_pack/loops/drums_2.ogg";
    server_.setFault(loop, Fault::Trickle);
    auto dl = c->downloadDependencies(kKey);
    ASSERT_TRUE(waitFor([&] { return server_.requests(loop) > 0; }));
    t0 = Clock::now();
    RemoteContentCatalogue::release(dl);
    c.reset();  // the catalogue goes with the app
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
}

TEST_F(HostileContent, ALoopThatDecodesFarPastItsBarsIsRefusedAndDecodingStopsThere) {
    // Bars of 88200 frames: a loop may last four of them (8 s) and an eighth of one.
    pack_.putFile(kKey, "loops/drums_1.ogg", PackFixture::oggLoop(180.0, 220.0));
    auto c = catalogue();
    std::string error;
    ASSERT_TRUE(download(*c, error)) << error;
    const size_t mark = Log::lineCount();
    PeakMemory peak;
    Failure::Kind failure = Failure::Kind::Other;
    EXPECT_FALSE(load(*c, error, failure));
    EXPECT_NE(error.find("loops/drums_1.ogg is longer than 4 bars"), std::string::npos) << error;
    EXPECT_EQ(failure, Failure::Kind::Server);
    bool stopped = false;
    for (const auto& line : Log::linesSince(mark))
        stopped |= line.find("decoding stopped") != std::string::npos;
    EXPECT_TRUE(stopped);
    // Three minutes of stereo would take 30 MiB as 16-bit samples; four bars take under 1.5.
    EXPECT_TRUE(peak.under(20.0)) << peak.growthMiB() << " MiB";

    // Exactly four bars open.
    pack_.putFile(kKey, "loops/drums_1.ogg", PackFixture::oggLoop(4 * 88200 / 44100.0, 220.0));
    c = catalogue();
    ASSERT_TRUE(download(*c, error)) << error;
    EXPECT_TRUE(load(*c, error, failure)) << error;
}

// A loop plays whole bars of its pack: one cut short (or long) by part of a bar is refused, even
// when the manifest's hash was made from it.
TEST_F(HostileContent, ALoopThatIsNotWholeBarsIsRefused) {
    for (const double bars : {0.5, 1.5, 4.125, 1.0 + 1.0 / 88200}) {
        SCOPED_TRACE(bars);
        pack_.putFile(kKey, "loops/drums_1.ogg", PackFixture::oggLoop(bars * 88200 / 44100.0, 220.0));
        auto c = catalogue();
        std::string error;
        ASSERT_TRUE(download(*c, error)) << error;
        Failure::Kind failure = Failure::Kind::Other;
        EXPECT_FALSE(load(*c, error, failure));
        EXPECT_NE(error.find("loops/drums_1.ogg lasts"), std::string::npos) << error;
        EXPECT_NE(error.find("not a whole number of bars"), std::string::npos) << error;
        EXPECT_EQ(failure, Failure::Kind::Server);
    }
    for (const double bars : {1.0, 2.0, 3.0}) {
        pack_.putFile(kKey, "loops/drums_1.ogg", PackFixture::oggLoop(bars * 2.0, 220.0));
        auto c = catalogue();
        std::string error;
        ASSERT_TRUE(download(*c, error)) << error;
        Failure::Kind failure = Failure::Kind::Other;
        EXPECT_TRUE(load(*c, error, failure)) << bars << ": " << error;
    }
}

TEST_F(HostileContent, LoopsDecodedTogetherKeepThePacksOrderAndTheFirstFailureInIt) {
    // Fifteen loops, decoded on several threads at once.
    pack_.buildPack(kKey, 2.0, 8);
    auto c = catalogue();
    std::string error;
    ASSERT_TRUE(download(*c, error)) << error;
    Failure::Kind failure = Failure::Kind::Other;
    const auto data = load(*c, error, failure);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->groups.size(), 2u);
    const char* names[] = {"drums", "bass"};
    for (size_t g = 0; g < 2; ++g) {
        ASSERT_EQ(data->groups[g].audioClips.size(), g == 0 ? 8u : 7u);
        for (size_t i = 0; i < data->groups[g].audioClips.size(); ++i)
            EXPECT_EQ(data->groups[g].audioClips[i]->name(),
                      "loops/" + std::string(names[g]) + "_" + std::to_string(i + 1) + ".ogg");
    }

    // The second loop fails late (decoded up to its limit), the sixth at once: the walk in the
    // pack's order meets the second first, and that is what the user is told.
    pack_.putFile(kKey, "loops/drums_2.ogg", PackFixture::oggLoop(60.0, 220.0));
    pack_.putFile(kKey, "loops/drums_6.ogg", "not audio at all");
    c = catalogue();
    ASSERT_TRUE(download(*c, error)) << error;
    EXPECT_FALSE(load(*c, error, failure));
    EXPECT_NE(error.find("loops/drums_2.ogg is longer than 4 bars"), std::string::npos) << error;
    EXPECT_EQ(error.find("drums_6"), std::string::npos) << error;
    EXPECT_EQ(failure, Failure::Kind::Server);
}

TEST_F(HostileContent, TilesWhoseDecodedSizePassesThePacksBudgetAreRefusedBeforeDecoding) {
    // Three distinct tiles of 4096 x 3000 (48 MiB each decoded) in a pack allowed 128 MiB.
    nlohmann::json desc = nlohmann::json::parse(pack_.packJson(kKey));
    desc["groups"][0]["sprites"] = {"tiles/a.png", "tiles/b.png"};
    desc["groups"][1]["sprites"] = {"tiles/c.png"};
    pack_.putFile(kKey, "tiles/a.png", PackFixture::pngTile(4096, 3000, 0xff0000ff));
    pack_.putFile(kKey, "tiles/b.png", PackFixture::pngTile(4096, 3000, 0x00ff00ff));
    pack_.putFile(kKey, "tiles/c.png", PackFixture::pngTile(4096, 3000, 0x0000ffff));
    pack_.putFile(kKey, "pack.json", desc.dump());
    auto c = catalogue();
    std::string error;
    ASSERT_TRUE(download(*c, error)) << error;
    PeakMemory peak;
    Failure::Kind failure = Failure::Kind::Other;
    EXPECT_FALSE(load(*c, error, failure));
    EXPECT_NE(error.find("tiles/c.png (4096 x 3000) passes the pack's limit of 128 MiB"), std::string::npos)
        << error;
    EXPECT_EQ(failure, Failure::Kind::Server);
    EXPECT_TRUE(peak.under(200.0)) << peak.growthMiB() << " MiB";
}

TEST_F(HostileContent, ADownloadBelowTheMinimumRateEndsWithANetworkFailureWithinItsWindow) {
    HttpOptions slowLink;
    slowLink.minBytesPerSec = 2048;  // the trickle sends 800 bytes a second
    slowLink.rateWindowSec = 2;
    auto c = catalogue(slowLink);
    server_.setFault("packs/test_pack/loops/drums_1.ogg", Fault::Trickle);
    const size_t mark = Log::lineCount();
    const auto t0 = Clock::now();
    std::string error;
    Failure::Kind failure = Failure::Kind::Other;
    EXPECT_FALSE(download(*c, error, &failure));
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(10));  // the window and a few seconds of averaging
    EXPECT_EQ(failure, Failure::Kind::Network);
    EXPECT_NE(error.find("drums_1.ogg"), std::string::npos) << error;
    bool logged = false;
    for (const auto& line : Log::linesSince(mark))
        logged |= line.find("download of test_pack failed") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
