#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "palette/PackInfo.h"
#include "platform/core/Log.h"
#include "platform/loop/RoutineScheduler.h"

namespace {

using vz::platform::Log;
using vz::platform::RoutineScheduler;

bool logged(size_t from, const std::string& line) {
    const auto lines = Log::linesSince(from);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The descriptors reach pack loading only through the preparer the app installs. Without one
// (a tool, a test, a start-up that went wrong) an opening fails at once and says why, instead of
// waiting forever or crashing.
TEST(PackPreparer, WithoutOneAnOpeningFailsAtOnceWithALogLine) {
    vz::so::PackInfo::setPreparer(nullptr);
    vz::so::PackInfo info;
    info.packName = "lone";
    const size_t from = Log::lineCount();
    bool ready = false, failed = false;
    auto& sched = RoutineScheduler::main();
    const auto id = sched.start(nullptr, info.preparePack([&] { ready = true; }, [&] { failed = true; }));
    for (int i = 0; i < 3 && sched.isRunning(id); ++i) sched.tick();
    EXPECT_FALSE(sched.isRunning(id));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(logged(from, "E: pack lone: no pack loader is installed"));
}

}  // namespace
