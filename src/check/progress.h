// Where the check's reading of a file stands: what the driver (check.cpp)
// keeps of the lines handed to it, and what both rooms, the line checker and
// the comparison, see of it. Each field has one writer.
#ifndef TIHEDUS_PROGRESS_H
#define TIHEDUS_PROGRESS_H

#include <cstddef>

namespace check {

struct Progress {
    std::size_t lastNumber = 0;  // the last line fed, so that the end's repeats are passed over
    std::size_t lastLine = 0;    // its length
    bool lastUnended = false;    // it was the input's last line, with no line feed
    std::size_t reportEnd = 0;   // where the report stopped reading, 0 while it reads
    bool wide = false;           // the file is in UTF-16 or UTF-32
    std::size_t reportCountries = 0;  // the countries the report lists
    std::size_t lastCountryLine = 0;  // where the last of them ends
    // The line checker has said that the report reads no country after its
    // list's end (riik-loetelu-jarel): the comparison says them no more.
    bool unreadSaid = false;
};

}  // namespace check

#endif
