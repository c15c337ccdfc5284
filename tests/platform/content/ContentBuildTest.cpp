#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "ContentTestServer.h"
#include "PackFixture.h"
#include "platform/content/RemoteContentCatalogue.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace vz::platform;

namespace {

template <typename T>
bool wait(const ContentHandle<T>& h) {
    // Done does not mean succeeded: a failed operation can end the wait too, so callers check the
    // result separately. The time limit turns a handle that never finishes into a test failure
    // instead of a hang.
    return vz::test::waitFor([&] { return h.isDone(); }, 60.0);
}

// Every pack of the content builder's small set downloads and opens through the catalogue,
// and agrees with the app's shipped descriptors (group names in order, pattern counts).
TEST(ContentBuildTest, EveryBuiltPackOpensAndMatchesItsDescriptor) {
    const char* env = std::getenv("VZ_CONTENT_SMALL");
    if (!env || !fs::exists(fs::path(env) / "remote" / "catalog.json")) {
        GTEST_SKIP() << "VZ_CONTENT_SMALL does not name a content build";
    }
    const fs::path content(env);
    const auto packbox =
        nlohmann::json::parse(vz::test::PackFixture::readFile(content / "app" / "packbox.json"));
    ASSERT_FALSE(packbox["packs"].empty());

    vz::test::ContentTestServer server(content / "remote");
    ASSERT_TRUE(server.start());
    const vz::test::TempDir cache("content_build");
    RemoteContentCatalogue catalogue(server.baseUrl(), cache.str());
    for (const auto& info : packbox["packs"]) {
        const std::string key = info["packName"];
        SCOPED_TRACE(key);
        auto lookup = catalogue.lookUpLocations(key);
        ASSERT_TRUE(wait(lookup));
        if (info["availableViaUpdate"].get<bool>() && lookup.result().empty()) continue;
        ASSERT_FALSE(lookup.result().empty());
        auto dl = catalogue.downloadDependencies(key);
        ASSERT_TRUE(wait(dl));
        EXPECT_TRUE(dl.result()) << dl.cause();
        auto load = catalogue.loadContent(lookup.result().front());
        ASSERT_TRUE(wait(load));
        ASSERT_TRUE(load.succeeded()) << load.cause();
        const PackContentData& data = *load.result();
        EXPECT_EQ(data.assetName, key);
        ASSERT_EQ(data.groups.size(), info["groupNames"].size());
        for (size_t g = 0; g < data.groups.size(); ++g) {
            EXPECT_EQ(data.groups[g].assetName, info["groupNames"][g].get<std::string>());
            EXPECT_EQ(static_cast<int>(data.groups[g].audioClips.size()),
                      info["patternsCountInGroup"][g].get<int>());
            for (const auto& clip : data.groups[g].audioClips) {
                EXPECT_EQ(clip->channels(), 2);
                EXPECT_GE(clip->frames().count(), data.barSamples) << "a loop shorter than one bar";
            }
        }
    }
}

}  // namespace
