// The program's own float formatter against std::to_chars(general, 6) on every
// float of its range and of a margin beyond either end, of both signs: the
// exhaustive check that makes a hand-written formatter safe to ship.
//
//   general6_test [STRIDE [PHASE]]   test every STRIDE-th float (default 1: all
//                                    of them), from the PHASE-th on; PHASE
//                                    "random" picks one and prints it
//
// The suite walks every 17th float from a phase picked at random, so that
// each run tries other floats and all of them come in turn; CI's exhaustive
// step walks them all. Prints the phase and how many floats it compared, and
// exits 0, or the first differences and 1.

#include "report/general6.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#if !defined(_WIN32)
#include <atomic>
#include <thread>
#endif

namespace {

// 2^-17 < 7.6e-6 to 2^24 > 1e7: the formatter's own range, 1e-5 to 1e7, with
// the library's side of both ends.
constexpr std::uint32_t first = 0x37000000;
constexpr std::uint32_t last = 0x4B800000;

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t toBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Floats compared, and the first few that came out wrong.
struct Tally {
    std::uint64_t checked = 0;
    std::uint64_t failed = 0;
    std::vector<float> examples;

    void check(float value) {
        char expected[64];
        const char* e = std::to_chars(expected, expected + sizeof expected, value,
                                      std::chars_format::general, 6)
                            .ptr;
        // The same with three exponent digits: a 0 after the exponent's sign.
        std::string wide(static_cast<const char*>(expected), e);
        if (const std::size_t at = wide.find('e'); at != std::string::npos) {
            wide.insert(at + 2, 1, '0');
        }
        const bool right =
            agrees(value, 2, std::string_view(expected, static_cast<std::size_t>(e - expected))) &&
            agrees(value, 3, wide);
        ++checked;
        if (!right && failed++ < 10) {
            examples.push_back(value);
        }
    }

    static bool agrees(float value, int exponentDigits, std::string_view expected) {
        // Past the room general6 is given, a mark it must leave as it is.
        char actual[64];
        std::memset(actual, 'Z', sizeof actual);
        const char* a = general6(actual, value, exponentDigits);
        const bool overran = std::any_of(actual + general6MaxLength, actual + sizeof actual,
                                         [](char c) { return c != 'Z'; });
        return !overran &&
               expected == std::string_view(actual, static_cast<std::size_t>(a - actual));
    }

    void walk(std::uint32_t begin, std::uint32_t end, std::uint32_t stride) {
        for (std::uint32_t bits = begin; bits < end; bits += stride) {
            check(fromBits(bits));
            check(fromBits(bits | 0x80000000u));
        }
    }

    void add(const Tally& other) {
        checked += other.checked;
        failed += other.failed;
        examples.insert(examples.end(), other.examples.begin(), other.examples.end());
    }
};

}  // namespace

int main(int argc, char** argv) {
    const long stride = argc > 1 ? std::atol(argv[1]) : 1;
    long phase = argc > 2 ? std::atol(argv[2]) : 0;
    if (argc > 2 && std::strcmp(argv[2], "random") == 0 && stride > 1) {
        phase = static_cast<long>(std::random_device{}() % static_cast<unsigned long>(stride));
    }
    if (stride < 1 || stride > 1 << 20 || phase < 0 || phase >= stride || argc > 3) {
        std::fprintf(stderr, "usage: general6_test [STRIDE [PHASE|random]]\n");
        return 2;
    }
    const auto step = static_cast<std::uint32_t>(stride);
    const auto start = first + static_cast<std::uint32_t>(phase);
    // A run that fails is made again with the phase it printed.
    if (stride > 1) {
        std::printf("one float in %ld, from phase %ld (general6_test %ld %ld walks the same)\n",
                    stride, phase, stride, phase);
    }
    Tally total;
    // The ends of the range, and values that round up to a power of ten or sit
    // on a tie, whatever the stride.
    for (float f : {1e-5f, 1e7f, 9.99999975e-5f, 999999.5f, 9999995.0f, 2500005.0f, 72.28125f}) {
        for (std::uint32_t bits = toBits(f) - 2; bits <= toBits(f) + 2; ++bits) {
            total.check(fromBits(bits));
            total.check(-fromBits(bits));
        }
    }
    // Zeros and infinities, which the formatter spells itself, and values far
    // outside its range, whose digits the library gives it.
    for (float f : {0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                    1e-30f, 1e-10f, 3.0e20f, 1e38f, 9.999995e-10f}) {
        total.check(f);
        total.check(-f);
    }

#if defined(_WIN32)
    total.walk(start, last, step);  // MinGW's default thread model has no std::thread
#else
    // Slices handed out in turn, so that each thread gets as many of the cheap
    // and of the dear values as the others.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> pool;
    constexpr std::uint32_t slice = 1u << 16;
    std::atomic<std::uint32_t> next{start};
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back([&next, &tally = tallies[i], step, start] {
            for (;;) {
                const std::uint32_t begin = next.fetch_add(slice);
                if (begin >= last) {
                    return;
                }
                // The stride's phase carries on across slices.
                const std::uint32_t offset = (step - (begin - start) % step) % step;
                tally.walk(begin + offset, std::min(begin + slice, last), step);
            }
        });
    }
    for (unsigned i = 0; i < threads; ++i) {
        pool[i].join();
        total.add(tallies[i]);
    }
#endif
    for (float value : total.examples) {
        char expected[64];
        char actual[64];
        *std::to_chars(expected, expected + sizeof expected - 1, value, std::chars_format::general,
                       6)
             .ptr = '\0';
        *general6(actual, value, 2) = '\0';
        std::printf("%.9g (bits %08x): expected %s, got %s\n", static_cast<double>(value),
                    static_cast<unsigned>(toBits(value)), expected, actual);
    }
    std::printf("%llu floats compared with std::to_chars, %llu differ\n",
                static_cast<unsigned long long>(total.checked),
                static_cast<unsigned long long>(total.failed));
    return total.failed == 0 ? 0 : 1;
}
