// The places of a country's lines (report/country_lines.h's Place, the one
// enum for a place) as the check speaks of them: one table of each place's
// documented tag and the words its messages name it by.
#ifndef TIHEDUS_PLACES_H
#define TIHEDUS_PLACES_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "check/comparison.h"
#include "report/country_lines.h"
#include "text/shown.h"

namespace check {

constexpr std::size_t places = 6;
constexpr std::size_t index(Place place) { return static_cast<std::size_t>(place); }

inline Place after(Place place) {
    return place == Place::closing ? Place::opening : static_cast<Place>(index(place) + 1);
}

// The places, one row each in Place's order: the tag the data file's
// documentation gives the line, and how the messages name it, in the forms
// they need: the line ("nime rida"), its value's stem, for "nime ja
// rahvaarvu rida" and as an object ("loeb nime ..."), the line as a place
// ("nime real"), the value as what a line is read as ("... nimeks"), and a
// value line's value itself ("nimi „Eesti“").
struct PlaceEntry {
    Place place;
    std::string_view tag;
    const char* line;
    const char* stem;
    const char* on;
    const char* as;
    const char* value;
};
constexpr PlaceEntry placeTable[places] = {
    {Place::header, "riigid", "päis", "päise", "päises", "päiseks", ""},
    {Place::opening, "riik", "algusmärgendi rida", "algusmärgendi", "algusmärgendi real",
     "algusmärgendiks", ""},
    {Place::name, "nimi", "nime rida", "nime", "nime real", "nimeks", "nimi"},
    {Place::population, "rahvaarv", "rahvaarvu rida", "rahvaarvu", "rahvaarvu real", "rahvaarvuks",
     "rahvaarv"},
    {Place::area, "pindala", "pindala rida", "pindala", "pindala real", "pindalaks", "pindala"},
    {Place::closing, "/riik", "lõpumärgendi rida", "lõpumärgendi", "lõpumärgendi real",
     "lõpumärgendiks", ""},
};
inline const PlaceEntry& wordsFor(Place place) { return placeTable[index(place)]; }

// The value lines, in order. The comparison's Value (comparison.h) counts
// the same three from 0, as a country's values are held there.
constexpr Place valuePlaces[] = {Place::name, Place::population, Place::area};
static_assert(index(Place::population) - index(Place::name) ==
                      static_cast<std::size_t>(Value::population) &&
                  index(Place::area) - index(Place::name) == static_cast<std::size_t>(Value::area),
              "a value's place and its Value in the same order");

// The value a value line holds, and the line a value stands on.
inline Value valueAt(Place place) { return static_cast<Value>(index(place) - index(Place::name)); }
inline Place placeOf(Value value) {
    return static_cast<Place>(index(Place::name) + static_cast<std::size_t>(value));
}

// The tag names the data file's documentation gives the lines: a value's
// means what it says, wherever it stands. Other names are learnt from the file.
inline std::string_view documentedTag(Place place) { return wordsFor(place).tag; }

// The value line a documented tag names, if it is one.
inline std::optional<Place> placeNamedBy(std::string_view tag) {
    for (const Place place : valuePlaces) {
        if (tag == documentedTag(place)) {
            return place;
        }
    }
    return std::nullopt;
}

inline bool documented(std::string_view tag) { return placeNamedBy(tag).has_value(); }

// Where a line of a country stands, as a message names it.
inline const char* placeName(Place place) { return wordsFor(place).line; }

// A value line, as a message says „on the name line“.
inline const char* onPlace(Place place) { return wordsFor(place).on; }

inline std::string shownTag(std::string_view tag) {
    std::string out = "<";
    shown::append(out, tag);
    out += '>';
    return out;
}

// A value's word, as a message names it: "nimi", "rahvaarv", "pindala".
inline const char* valueStem(Value v) { return wordsFor(placeOf(v)).value; }

}  // namespace check

#endif
