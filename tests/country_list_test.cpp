// The country list, filled and read back: names of the lengths where the
// length's own bytes (one under 128, two under 16 384) and the blocks (the
// first of 2 KiB, four times as large each, then huge pages) change, each
// with a density of its own, in file order.
//
// Prints each country that comes back wrong and exits 1, or exits 0.

#include "report/country_list.h"

#include <cstdio>
#include <string>
#include <vector>

int main() {
    const std::size_t lengths[] = {
        0, 1,     127, 128, 16383, 16384, 2048, 2047, 8192, 32768, os::hugePage - 40, os::hugePage,
        5, 16384, 0,   127};
    std::vector<std::string> names;
    Riigid riigid;
    for (std::size_t i = 0; i < sizeof lengths / sizeof lengths[0]; ++i) {
        std::string name;
        for (std::size_t j = 0; j < lengths[i]; ++j) {
            name += static_cast<char>('a' + (i + j) % 26);
        }
        names.push_back(name);
        // The name as the reader gives it: with the slack behind it.
        const std::string line = name + std::string(scan::slack, '#');
        const scan::Padded staged = riigid.stage(scan::Padded::inBuffer(line.data(), name.size()));
        if (std::string_view(staged) != name) {
            std::printf("country %zu: staged as %zu bytes\n", i, staged.size());
            return 1;
        }
        riigid.add({static_cast<float>(i) + 0.5f});
    }
    Riigid::Cursor at;
    Riik riik;
    std::size_t i = 0;
    int failures = 0;
    for (; riigid.next(at, riik); ++i) {
        if (i >= names.size() || std::string_view(riik.nimi) != names[i] ||
            riik.tihedus != static_cast<float>(i) + 0.5f) {
            std::printf("country %zu: %zu bytes, density %g\n", i, riik.nimi.size(),
                        static_cast<double>(riik.tihedus));
            ++failures;
        }
    }
    if (i != names.size()) {
        std::printf("%zu countries came back, of %zu\n", i, names.size());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
