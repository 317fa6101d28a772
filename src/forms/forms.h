// The report in the forms other programs and people read: CSV (RFC 4180),
// JSON (RFC 8259), JSON Lines and an HTML page with a chart, made of the
// values the report computes. Each is written only once the whole file has been read, so that a
// reader gets the whole document or nothing.
#ifndef TIHEDUS_FORMS_H
#define TIHEDUS_FORMS_H

#include <string_view>

#include "forms/form.h"
#include "report/input.h"
#include "report/output.h"

namespace forms {

enum class Outcome { written, readFailed, outputFailed };

// Reads the file that `in` reads and writes it to `out` in `form` (any but
// Form::text); `fileName` names the file in the page's title. Nothing is
// written when the read fails.
Outcome run(Input& in, Output& out, Form form, std::string_view fileName);

}  // namespace forms

#endif
