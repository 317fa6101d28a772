// tihedus --fix: the countries to be written, kept until the whole source has
// been read and judged, since nothing is written where any of it fails. Each
// is its rounded values and its name, packed one after another in blocks, so
// that a list of any length costs about what its names take.
#ifndef TIHEDUS_FIX_KEPT_H
#define TIHEDUS_FIX_KEPT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fix {

class Kept {
public:
    // A country: its population in hundreds of thousands, its area in
    // thousands of km², its name as it is to be written.
    void add(std::string_view name, std::int32_t hundreds, std::int32_t area) {
        const std::size_t size = 3 * sizeof(std::uint32_t) + name.size();
        if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
            blocks_.emplace_back();
            blocks_.back().reserve(size > blockSize ? size : blockSize);
        }
        std::string& block = blocks_.back();
        const std::uint32_t fields[] = {static_cast<std::uint32_t>(hundreds),
                                        static_cast<std::uint32_t>(area),
                                        static_cast<std::uint32_t>(name.size())};
        // Grown within its capacity, so that no byte moves; the copy of the
        // fields, of known length, is written in place.
        const std::size_t at = block.size();
        block.resize(at + size);
        std::memcpy(&block[at], fields, sizeof fields);
        std::memcpy(&block[at + sizeof fields], name.data(), name.size());
    }

    // Calls `f(name, hundreds, area)` for each country, in the order added;
    // false as soon as `f` is.
    template <typename F>
    bool each(F f) const {
        for (const std::string& block : blocks_) {
            for (std::size_t at = 0; at < block.size();) {
                std::uint32_t fields[3];
                std::memcpy(fields, block.data() + at, sizeof fields);
                at += sizeof fields;
                const std::string_view name(block.data() + at, fields[2]);
                at += fields[2];
                if (!f(name, static_cast<std::int32_t>(fields[0]),
                       static_cast<std::int32_t>(fields[1]))) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    static constexpr std::size_t blockSize = std::size_t{1} << 20;
    std::vector<std::string> blocks_;
};

}  // namespace fix

#endif
