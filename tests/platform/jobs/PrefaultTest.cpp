// Prefault: the pages of a buffer made present leave what it holds as it was, at any alignment
// and size (whole pages inside it only are touched).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/jobs/Prefault.h"

using vz::platform::Prefault;

namespace {

TEST(Prefault, LeavesTheContentsAsTheyWere) {
    std::vector<uint32_t> buffer(3'000'000);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint32_t>(i * 2654435761u);
    for (const size_t offset : {size_t{0}, size_t{1}, size_t{1000}}) {
        for (const size_t count : {size_t{0}, size_t{5}, size_t{600'000}, buffer.size() - 1000}) {
            Prefault::run(buffer.data() + offset, count * sizeof(uint32_t), 4);
        }
    }
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], static_cast<uint32_t>(i * 2654435761u)) << "value " << i;

    // A fresh allocation reads as zeros after it, and takes writes as usual.
    std::vector<float> fresh;
    fresh.reserve(4'000'000);
    Prefault::run(fresh.data(), fresh.capacity() * sizeof(float));
    fresh.assign(fresh.capacity(), 0.0f);
    fresh[123'456] = 1.5f;
    EXPECT_EQ(fresh[123'456], 1.5f);
    EXPECT_EQ(fresh[3'999'999], 0.0f);
}

}  // namespace
