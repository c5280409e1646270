// The byte comparisons (the browser build's 8 bytes at a time, and the one
// this build uses): a difference anywhere is seen, in the words and in a
// tail shorter than a word.
#include "platform/same_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SameBytes, SeesADifferenceAtEveryPlaceAndLength) {
    for (const std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 64000u, 64003u}) {
        std::vector<std::uint8_t> a(n), b(n);
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<std::uint8_t>(i * 7);
        for (const auto same : {vpc::same_bytes_by_words, vpc::same_bytes}) {
            EXPECT_TRUE(same(a.data(), b.data(), n)) << n;
            for (const std::size_t at : {std::size_t{0}, n / 2, n - n % 8, n - 1}) {
                if (at >= n) continue;
                b[at] ^= 0x80;
                EXPECT_FALSE(same(a.data(), b.data(), n)) << n << " at " << at;
                b[at] ^= 0x80;
            }
        }
    }
}

} // namespace
