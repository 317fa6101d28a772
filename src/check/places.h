// The places of a country's lines (report/country_lines.h's Place) as the
// check speaks of them: the documented tag of each value's line, and the
// words its messages name each place by.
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

// The value a value line holds.
inline Value valueAt(Place place) {
    return place == Place::name         ? Value::name
           : place == Place::population ? Value::population
                                        : Value::area;
}

// The value lines, in order.
constexpr Place valuePlaces[] = {Place::name, Place::population, Place::area};

// The tag names the data file's documentation gives the values: they mean
// what they say, wherever they stand. Other names are learnt from the file.
inline std::string_view documentedTag(Place place) {
    switch (place) {
        case Place::name:
            return "nimi";
        case Place::population:
            return "rahvaarv";
        case Place::area:
            return "pindala";
        default:
            return {};
    }
}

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

// How the messages name each place of a country, in the forms they need:
// the line ("nime rida"), its value's stem, for "nime ja rahvaarvu rida"
// and as an object ("loeb nime ..."), the line as a place ("nime real"),
// and the value as what a line is read as ("... nimeks").
struct PlaceWords {
    const char* line;
    const char* stem;
    const char* on;
    const char* as;
};
constexpr PlaceWords placeWords[places] = {
    {"päis", "päise", "päises", "päiseks"},
    {"algusmärgendi rida", "algusmärgendi", "algusmärgendi real", "algusmärgendiks"},
    {"nime rida", "nime", "nime real", "nimeks"},
    {"rahvaarvu rida", "rahvaarvu", "rahvaarvu real", "rahvaarvuks"},
    {"pindala rida", "pindala", "pindala real", "pindalaks"},
    {"lõpumärgendi rida", "lõpumärgendi", "lõpumärgendi real", "lõpumärgendiks"},
};
inline const PlaceWords& wordsFor(Place place) { return placeWords[index(place)]; }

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
inline const char* valueStem(Value v) {
    return v == Value::name ? "nimi" : v == Value::population ? "rahvaarv" : "pindala";
}

}  // namespace check

#endif
