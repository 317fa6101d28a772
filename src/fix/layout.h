// tihedus --fix: the documented layout, as the bundled sample has it: the
// list's line, five lines a country (two spaces before the country's tags,
// four before its values), the list's closing line, each ending with LF.
#ifndef TIHEDUS_FIX_LAYOUT_H
#define TIHEDUS_FIX_LAYOUT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "fix/kept.h"
#include "report/output.h"

namespace fix {

// The countries written to `out`; false where a write failed.
inline bool writeLayout(const Kept& kept, Output& out) {
    std::string text = "<riigid>\n";
    const bool ok = kept.each([&](std::string_view name, std::int32_t hundreds, std::int32_t area) {
        text += "  <riik>\n    <nimi>";
        text += name;
        text += "</nimi>\n    <rahvaarv>";
        text += std::to_string(hundreds / 10);
        text += ',';
        text += static_cast<char>('0' + hundreds % 10);
        text += "</rahvaarv>\n    <pindala>";
        text += std::to_string(area);
        text += "</pindala>\n  </riik>\n";
        if (text.size() < (std::size_t{1} << 16)) {
            return true;
        }
        const bool written = out.write(text);
        text.clear();
        return written;
    });
    return ok && out.write(text + "</riigid>\n");
}

}  // namespace fix

#endif
