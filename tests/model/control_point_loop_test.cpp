// The control-point loop always ends and always samples: a hop count whose step
// rounds to exactly zero, or is negative with the start below the limit, samples
// its start once, while longer paths keep their counts.
#include <gtest/gtest.h>

#include <cmath>

#include "model/prediction_steps.h"

namespace tarvel {
namespace {

int countControlPoints(float hops) {
    int count = 0;
    forEachControlPoint(controlPointLoop(hops), [&](float) {
        ++count;
        return count < 100000;  // a runaway loop fails the test instead of hanging it
    });
    return count;
}

// The hop count near 1.0001 whose step 0.9999 - 1/n rounds to zero.
float zeroStepHops() {
    float n = 1.0001f;
    for (int i = 0; i < 64; ++i) n = std::nextafter(n, 0.0f);
    for (int i = 0; i < 128; ++i, n = std::nextafter(n, 2.0f)) {
        if (controlPointLoop(n).step == 0.0f) return n;
    }
    return 0.0f;
}

TEST(ControlPointLoop, ZeroStepMakesOnePass) {
    const float n = zeroStepHops();
    ASSERT_NE(n, 0.0f) << "no hop count with a zero step";
    const ControlPointLoop loop = controlPointLoop(n);
    ASSERT_LT(loop.start, loop.limit);

    int passes = 0;
    float sampled = 0.0f;
    forEachControlPoint(loop, [&](float f) {
        ++passes;
        sampled = f;
        return passes < 10;
    });
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(sampled, loop.start);

    const float below = std::nextafter(n, 0.0f);
    const float above = std::nextafter(n, 2.0f);
    ASSERT_LT(controlPointLoop(below).step, 0.0f);
    ASSERT_GT(controlPointLoop(above).step, 0.0f);
    EXPECT_EQ(countControlPoints(below), 1);
    const int many = countControlPoints(above);
    EXPECT_GT(many, 500);
    EXPECT_LT(many, 100000);
}

TEST(ControlPointLoop, ZeroStepPathGivesAFiniteFrequency) {
    const float n = zeroStepHops();
    ASSERT_NE(n, 0.0f);
    // A path length whose hop count is exactly that n.
    float length = n / 1.59f;
    for (int i = 0; i < 8; ++i) length = std::nextafter(length, 0.0f);
    for (int i = 0; i < 16 && 1.59f * length != n; ++i) length = std::nextafter(length, 1.0f);
    ASSERT_EQ(1.59f * length, n);

    const PathEnds ends{0.0f, 0.0f, 0.0f, length};
    const PathGeometry path = pathGeometry(ends, length);
    ASSERT_EQ(path.hops, n);
    for (float utc : {0.0f, 12.0f}) {
        const float mhz = pathFrequency(path, 50.0f, 100.0f, utc, "HPF");
        EXPECT_TRUE(std::isfinite(mhz)) << utc;
        EXPECT_GT(mhz, 0.0f) << utc;
        EXPECT_LT(mhz, 80.0f) << utc;  // sampled once, not left at the start minimum
    }
}

TEST(ControlPointLoop, CountsAcrossTheRangeOfHops) {
    struct Case {
        float hops;
        int fewest, most;
    };
    const Case kCases[] = {
        {1.0f, 1, 1},         // one hop: the middle
        {1.00005f, 1, 1},     // below 1 / 0.9999: the start once
        {1.00011f, 3, 2000},  // just above it: many close points
        {1.00015f, 3, 2000},  //
        {1.0003f, 2, 2},      // beyond 1 / (2 x 0.9999 - 1): two
        {2.0f, 2, 2},         //
        {5.0f, 2, 2},         //
    };
    for (const Case& c : kCases) {
        const int count = countControlPoints(c.hops);
        EXPECT_GE(count, c.fewest) << c.hops;
        EXPECT_LE(count, c.most) << c.hops;
    }
}

}  // namespace
}  // namespace tarvel
