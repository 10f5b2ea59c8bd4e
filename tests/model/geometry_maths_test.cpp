// The geometry lanes reproduce the scalar steps only while SLEEF's one-value
// and vector forms of a function agree bit for bit. The fused forms are checked
// through the lanes (frame_prediction_test); the unfused ones, which a
// processor without FMA and AVX2 runs, directly here.
#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#include <sleef.h>

#include <bit>
#include <cstdint>

namespace {

std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

TEST(GeometryMaths, UnfusedOneValueAndSse2FormsAgreeBitForBit) {
    std::uint32_t state = 2024;
    int differ = 0;
    for (int n = 0; n < 1 << 20; ++n) {
        alignas(16) float x[4];
        for (float& v : x) {
            state = state * 1664525u + 1013904223u;
            // Angles of a path and its points, and arc tangent arguments of every size.
            v = (n & 1) != 0 ? (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 14.0f
                             : std::bit_cast<float>((state & 0x807fffffu) |
                                                    ((100u + (state >> 23) % 56u) << 23));
        }
        const __m128 in = _mm_load_ps(x);
        alignas(16) float atan4[4], sin4[4], cos4[4];
        _mm_store_ps(atan4, Sleef_cinz_atanf4_u35sse2(in));
        const Sleef___m128_2 sincos4 = Sleef_cinz_sincosf4_u35sse2(in);
        _mm_store_ps(sin4, sincos4.x);
        _mm_store_ps(cos4, sincos4.y);
        for (int i = 0; i < 4; ++i) {
            const Sleef_float_2 one = Sleef_cinz_sincosf1_u35purec(x[i]);
            const bool same = bits(Sleef_cinz_atanf1_u35purec(x[i])) == bits(atan4[i]) &&
                              bits(one.x) == bits(sin4[i]) && bits(one.y) == bits(cos4[i]);
            if (!same && ++differ <= 5) ADD_FAILURE() << "differ at " << x[i];
        }
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
#endif
