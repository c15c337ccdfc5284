#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "content/FillChecker.h"
#include "content/Random.h"
using namespace vz::tools;
TEST(ZzFill, Bench) {
    const size_t bar = 88200;
    FillChecker::Groups g(8);
    Random rng(3);
    for (auto& grp : g)
        for (int l = 0; l < 9; ++l) {
            StereoBuffer b(bar * (1 + l % 3));
            for (size_t i = 0; i < b.frames(); ++i) {
                b.left(i) = 0.1f * rng.bipolar();
                b.right(i) = 0.1f * rng.bipolar();
            }
            grp.push_back(b);
        }
    auto t0 = std::chrono::steady_clock::now();
    auto r = FillChecker::run(g, bar, 5, 1);
    std::printf("fills 1 thread: %.2f s p95 %.4f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), r.p95);
}
