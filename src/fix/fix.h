// tihedus --fix: any country list the check can read (XML of any shape its
// reading of meaning knows, or the program's own CSV and JSON Lines forms),
// written in the layout the report reads, with every rounding that changes
// what the report prints said in the check's form. Nothing is written where
// any country's meaning is not known or cannot be written in the layout.
#ifndef TIHEDUS_FIX_H
#define TIHEDUS_FIX_H

#include <cstddef>
#include <string_view>

#include "report/output.h"

namespace fix {

enum class Outcome {
    written,       // the whole new file went to the output
    refused,       // an error said: nothing was written
    kindUnknown,   // neither XML nor one of the forms: nothing read as a list
    readFailed,    // the source broke off
    outputFailed,  // a write to the output failed
};

// Reads the file `file` (named `fileName` in every message), writes its
// messages and their sum to `messages`, listing no more after `maxErrors`
// errors (0: no limit), and the new file to `out` only once the whole
// source has been read and judged.
Outcome run(int file, Output& out, Output& messages, std::string_view fileName,
            std::size_t maxErrors);

}  // namespace fix

#endif
