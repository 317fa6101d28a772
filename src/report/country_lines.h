// A country's lines in the data file, and how its values are read from them.
// The report and the check both read the file through here, so that what the
// check says of a line is what the report makes of it.
#ifndef TIHEDUS_COUNTRY_LINES_H
#define TIHEDUS_COUNTRY_LINES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/attributes.h"
#include "report/input.h"
#include "report/numbers.h"
#include "report/scan.h"

// The file's layout by line position: a header, then five lines a country,
// then the list's closing line, whose second character is '/'. Only where a
// line stands says what it is; its tags are never read.
enum class Place { header, opening, name, population, area, closing };

// The line that ends the list: its second character is '/'. A line of one
// character has none.
inline bool endsList(std::string_view line) { return line.size() > 1 && line[1] == '/'; }

// A line from where its value begins, after the first '>', to its end; a line
// without '>' whole.
TIHEDUS_HOT_PATH scan::Padded afterTag(scan::Padded line) {
    const char* const gt = scan::find(line, '>');
    return line.from(gt == line.end() ? line.data() : gt + 1);
}

// The value between a line's tags: after the first '>', up to the next '<'.
// A line without '>' is taken from its start, a value without '<' to its end.
TIHEDUS_HOT_PATH scan::Padded parse(scan::Padded line) {
    const scan::Padded rest = afterTag(line);
    return rest.upTo(scan::find(rest, '<'));
}

// The population line's value in thousands: x,y is 1000x + 100y, and a value
// without a comma whole millions. The numbers are read from the value's start
// to the line's end, not from parse(): a number's reading stops at the '<'
// that ends its value all the same, since '<' is neither white space, a sign
// nor a digit. That saves a search. The result is below 2^42 in magnitude.
TIHEDUS_HOT_PATH std::int64_t populationOf(scan::Padded line) {
    const scan::Padded r = afterTag(line);
    // A comma counts only before the '<' that ends the value; x's digits stop
    // at it by themselves.
    const char* const k = scan::findEither(r, ',', '<');
    const std::int32_t x = leadingInt(r);
    const std::int32_t y = k == r.end() || *k != ',' ? 0 : leadingInt(r.from(k + 1));
    return 1000 * std::int64_t{x} + 100 * std::int64_t{y};
}

// The area line's value: its leading whole number.
TIHEDUS_HOT_PATH std::int32_t areaOf(scan::Padded line) { return leadingInt(afterTag(line)); }

// Reads one country's five lines and hands each to `country` as it comes:
// opening(), name(), population() and area() with their lines, then
// countryRead() once the area is in (where a country is reported: its lines
// may come through a pipe, and the closing line may be slow to follow), then
// closing(). False at the list's end: its closing line, the end of the input
// where a country would open, a read that failed, or countryRead() saying so.
//
// Once a read inside a country has met the end of the input, the country's
// later reads leave the line as it was: its missing lines repeat the last one
// read. So each line is handed on whatever its read answered, and the test of
// what is left, before the next country, alone ends the list there.
template <typename Country>
TIHEDUS_HOT_PATH bool readCountry(Input& in, Country& country, scan::Padded& line) {
    if (!in.linesLeft || !readLine(in, line) || endsList(line)) {
        return false;
    }
    country.opening(line);
    readLine(in, line);
    country.name(line);
    readLine(in, line);
    country.population(line);
    readLine(in, line);
    country.area(line);
    if (in.failed || !country.countryRead()) {
        return false;
    }
    readLine(in, line);
    country.closing(line);
    return true;
}

// Reads a list as the report does, one searcher for all its readers, and
// hands what it meets to `hooks`: header() with the first line, whatever it
// holds, if the input has one; then each country's lines, as readCountry()
// hands them. `line` is left holding the line where the reading stopped.
template <typename Hooks>
TIHEDUS_HOT_PATH void readList(Input& in, Hooks& hooks, scan::Padded& line) {
    if (readLine(in, line)) {
        hooks.header(line);
    }
    while (readCountry(in, hooks, line)) {
    }
}

#endif
