#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Paths.h"
#include "support/BuildDirs.h"

namespace {

using vz::platform::Paths;

// The test executables are built into the build folder, where the app finds its assets.
TEST(Paths, ExecutableDirIsTheFolderOfTheRunningBinary) {
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::canonical(Paths::executableDir()), fs::canonical(VZ_BINARY_DIR));
}

}  // namespace
