// Pages: populating leaves what a buffer holds as it was, at any alignment and size; a released
// buffer reads as zeros in its whole pages and keeps the bytes at its ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/jobs/Pages.h"

using vz::platform::Pages;

namespace {

uint32_t pattern(size_t i) { return static_cast<uint32_t>(i * 2654435761u) | 1u; }

TEST(Pages, PopulatingLeavesTheContentsAsTheyWere) {
    std::vector<uint32_t> buffer(3'000'000);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = pattern(i);
    for (const size_t offset : {size_t{0}, size_t{1}, size_t{1000}})
        for (const size_t count : {size_t{0}, size_t{5}, size_t{600'000}, buffer.size() - 1000})
            Pages::populate(buffer.data() + offset, count * sizeof(uint32_t));
    for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], pattern(i)) << "value " << i;
}

TEST(Pages, AReleasedBufferKeepsOnlyTheBytesOutsideItsWholePages) {
    std::vector<uint32_t> buffer(3'000'000);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = pattern(i);
    // From one value in to one value short of the end: the pages at both ends are partly outside.
    Pages::release(buffer.data() + 1, (buffer.size() - 2) * sizeof(uint32_t));
    EXPECT_EQ(buffer.front(), pattern(0));
    EXPECT_EQ(buffer.back(), pattern(buffer.size() - 1));
    EXPECT_EQ(buffer[1], pattern(1)) << "the first page is shared with what comes before";
    size_t zeros = 0;
    for (uint32_t v : buffer) zeros += v == 0;
    // Every whole page inside (all but at most two pages' worth of values) reads as zeros.
    EXPECT_GT(zeros, buffer.size() - 2 * 4096);
}

}  // namespace
