// The list of countries, kept for the deviation listing.
// Each one's name and what is kept beside it (the report: its density), in
// file order, packed in blocks that never move.
#ifndef TIHEDUS_COUNTRY_LIST_H
#define TIHEDUS_COUNTRY_LIST_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "os/os.h"
#include "report/attributes.h"
#include "report/scan.h"

// What the report keeps of a country beside its name.
struct Density {
    float tihedus;
};

// The list of countries. A listing needs a country's name and a few numbers
// (`Kept`, a plain struct of them) and nothing else, and reads them once, in
// order: so each one is its numbers (4 bytes for the report's density), its
// name's length (a byte for a name under 128 bytes) and its name, written on
// at the end of the last block. A full block is kept where it is and
// a new one begun, four times as large and past 32 KiB a huge page, so that no
// country is ever copied again once it is in, a short list takes a page or two,
// and a long one takes its memory in huge pages (os::allocateLarge). A block
// keeps the slack behind its last name, for the names to be copied in pieces
// (scan.h).
template <typename Kept>
class CountryList {
    static_assert(std::is_trivially_copyable_v<Kept>, "kept as its bytes");

public:
    // A country as a listing reads it back: its numbers, and its name.
    struct Riik : Kept {
        scan::Padded nimi;
    };

    CountryList() = default;
    CountryList(const CountryList&) = delete;
    CountryList& operator=(const CountryList&) = delete;
    ~CountryList() {
        for (const Block& block : blocks_) {
            os::freeLarge(block.memory, block.size);
        }
    }

    // Puts the name of the country being read in place, before the rest of it
    // is known, and returns it where it now lies (until the next stage()). The
    // country joins the list only at add(); a country staged and not added is
    // overwritten by the next.
    scan::Padded stage(scan::Padded nimi) {
        const std::size_t size = sizeof(Kept) + maxLengthBytes + nimi.size() + scan::slack;
        if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
            startBlock(size);
        }
        Block& last = blocks_.back();
        char* p = last.memory.data + last.used + sizeof(Kept);
        for (std::uint64_t n = nimi.size();; n >>= 7) {
            if (n < 0x80) {
                *p++ = static_cast<char>(n);
                break;
            }
            *p++ = static_cast<char>(0x80 | (n & 0x7F));
        }
        scan::copy(p, nimi);
        staged_ = static_cast<std::size_t>(p - last.memory.data) + nimi.size();
        return scan::Padded::inBuffer(p, nimi.size());
    }

    // Adds the country staged last, with its numbers.
    void add(const Kept& kept) {
        Block& last = blocks_.back();
        assert(staged_ > last.used && staged_ + scan::slack <= last.size);
        std::memcpy(last.memory.data + last.used, &kept, sizeof kept);
        last.used = staged_;
    }

    // Where next() is in the list.
    struct Cursor {
        std::size_t block = 0;
        std::size_t pos = 0;
    };

    // The country at `at`, which then moves on to the next; false past the last.
    TIHEDUS_HOT_PATH bool next(Cursor& at, Riik& riik) const {
        while (at.block < blocks_.size() && at.pos == blocks_[at.block].used) {
            ++at.block;
            at.pos = 0;
        }
        if (at.block == blocks_.size()) {
            return false;
        }
        const char* const start = blocks_[at.block].memory.data;
        const char* p = start + at.pos;
        std::memcpy(static_cast<Kept*>(&riik), p, sizeof(Kept));
        p += sizeof(Kept);
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*p++);
            length |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (byte < 0x80) {
                break;
            }
        }
        riik.nimi = scan::Padded::inBuffer(p, length);
        at.pos = static_cast<std::size_t>(p - start) + length;
        assert(at.pos <= blocks_[at.block].used);
        return true;
    }

private:
    // Seven bits a byte: a 64-bit length takes ten.
    static constexpr std::size_t maxLengthBytes = 10;
    // The sample's 45 countries take under a kilobyte: a first block that small
    // shares the page the allocator has touched already, where a larger one
    // would fault in one more.
    static constexpr std::size_t firstBlock = std::size_t{1} << 11;
    // Past this a block is a huge page: zeroing one costs less than the
    // faults of the small pages it stands for would, even where the list
    // fills only part of it.
    static constexpr std::size_t smallBlocks = std::size_t{1} << 15;

    struct Block {
        os::LargeBlock memory;  // left unfilled: only [0, used) is read
        std::size_t size;
        std::size_t used;
    };

    void startBlock(std::size_t least) {
        std::size_t size = blocks_.empty() ? firstBlock : 4 * blocks_.back().size;
        if (size > smallBlocks) {
            size = os::hugePage;
        }
        if (size < least) {
            size = least;
        }
        if (size >= os::hugePage) {  // in whole huge pages
            size = (size + os::hugePage - 1) / os::hugePage * os::hugePage;
        }
        blocks_.push_back(Block{os::allocateLarge(size), size, 0});
    }

    std::vector<Block> blocks_;
    std::size_t staged_ = 0;  // where the country staged last ends in the last block
};

// The report's list: each country's density and name.
using Riigid = CountryList<Density>;
using Riik = Riigid::Riik;

#endif
