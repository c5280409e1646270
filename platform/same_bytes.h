// Whether two byte ranges hold the same bytes. The screen (64 KB) is
// compared with its last copy at every idle poll and every look for a
// frame. The browser build's memcmp goes a byte at a time: 258 us per 64 KB
// in wasm, against 15 us for comparing 8 bytes at a time, which on the page
// cost about 1.5 % of a core while the game only waited for a key. Natively
// the C library's memcmp is the quicker (also in a sanitizer build, where
// the word loop is not optimised and costs far more than it saves).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vpc {

// The comparison 8 bytes at a time, for the browser build.
inline bool same_bytes_by_words(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
#ifdef __EMSCRIPTEN__
    return same_bytes_by_words(a, b, n);
#else
    return n == 0 || std::memcmp(a, b, n) == 0;
#endif
}

template <std::size_t N>
bool same_bytes(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b) {
    return same_bytes(a.data(), b.data(), N);
}

} // namespace vpc
