// tihedus --check: what is wrong with a data file, one line per message, in the
// form compilers give and editors jump to (FILE:LINE:COLUMN: LEVEL: MESSAGE).
//
// The file is judged against the layout the report reads, never against XML:
// the check reads it through the report's own reader (country_lines.h), so a line
// is what the report takes for a line, and says of each value how the report
// reads it. The words follow doc/glossary-et.md.
#ifndef TIHEDUS_CHECK_H
#define TIHEDUS_CHECK_H

#include <cstddef>
#include <string_view>

#include "report/input.h"
#include "report/output.h"

namespace check {

enum class Outcome { clean, faulty, readFailed, outputFailed };

// Checks the file that `in` reads, named `fileName` in every message, and
// writes its faults and their sum to `out`, listing no more lines after
// `maxErrors` errors (0: no limit): clean when no error was found, faulty
// when one was. A read that failed leaves the sum unwritten. `fastPath`
// false reads every country the general way, as a test holds the fast one to.
Outcome run(Input& in, Output& out, std::string_view fileName, std::size_t maxErrors,
            bool fastPath = true);

}  // namespace check

#endif
