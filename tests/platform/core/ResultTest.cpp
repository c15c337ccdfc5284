#include <gtest/gtest.h>

#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Result.h"

using namespace vz::platform;

namespace {

Result<int> parsePercent(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Failure::of("That is not a number.", "parsePercent: '" + text + "' has a non-digit");
    const int v = std::stoi(text);
    if (v > 100) return Failure::of("At most 100.", "parsePercent: " + text + " > 100");
    return v;
}

Result<void> save(bool full) {
    if (full) return Failure::of("The disk is full.", "write(): ENOSPC");
    return {};
}

// A call out of order: logged and refused, the session goes on.
int stepAt(int index, int count) {
    VZ_CHECK_OR_RETURN(index >= 0 && index < count, "a step outside the tutorial is asked for", -1);
    return index * 10;
}

void touch(int* p) {
    VZ_CHECK_OR_RETURN(p != nullptr, "nothing to touch");
    ++*p;
}

}  // namespace

TEST(Result, CarriesAValueOrAFailureWithAUserMessageAndACause) {
    struct Case {
        const char* text;
        bool ok;
        int value;
        const char* user;
    };
    for (const Case& c :
         {Case{"42", true, 42, ""}, Case{"4x", false, 0, "That is not a number."},
          Case{"", false, 0, "That is not a number."}, Case{"101", false, 0, "At most 100."}}) {
        SCOPED_TRACE(c.text);
        const Result<int> r = parsePercent(c.text);
        ASSERT_EQ(static_cast<bool>(r), c.ok);
        if (c.ok) {
            EXPECT_EQ(r.value(), c.value);
        } else {
            EXPECT_EQ(r.failure().userMessage, c.user);
            EXPECT_NE(r.failure().cause.find("parsePercent"), std::string::npos);
            EXPECT_FALSE(r.failure().cancelled);
        }
    }
    EXPECT_TRUE(save(false));
    ASSERT_FALSE(save(true));
    EXPECT_EQ(save(true).failure().describe(), "The disk is full. (write(): ENOSPC)");
    EXPECT_TRUE(Failure::cancel().cancelled);
}

TEST(Result, ACheckThatFailsLogsItsFileAndLineAndReturns) {
    Log::setEcho(false);
    const size_t mark = Log::lineCount();
    EXPECT_EQ(stepAt(2, 5), 20);
    EXPECT_EQ(Log::lineCount(), mark);
    EXPECT_EQ(stepAt(7, 5), -1);
    int n = 0;
    touch(nullptr);
    touch(&n);
    EXPECT_EQ(n, 1);
    const auto lines = Log::linesSince(mark);
    Log::setEcho(true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("E: tests/platform/core/ResultTest.cpp:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("a step outside the tutorial is asked for (index >= 0 && index < count)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("nothing to touch (p != nullptr)"), std::string::npos) << lines[1];
}

// The test build keeps the programmer-error checks that a release build leaves out.
TEST(ResultDeathTest, AssertsAreOnInTheTestBuildAndGuardTheWrongSide) {
    EXPECT_TRUE(kAssertsActive);
    const Result<int> failed = parsePercent("x");
    EXPECT_DEATH(static_cast<void>(failed.value()), "the value of a failed result is read");
    const Result<int> fine = parsePercent("7");
    EXPECT_DEATH(static_cast<void>(fine.failure()), "the failure of a successful result is read");
}
