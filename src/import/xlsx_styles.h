// Which cell formats of a workbook show numbers as dates. A cell's `s` names one of the style
// part's cell formats (<cellXfs>), which names a number format: a built-in one by its id, or a
// custom format code (<numFmts>). Only that much of the style part is read.
#pragma once

#include "base/result.h"
#include "import/sheet_grid.h"
#include "import/xlsx_package.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tv::import::xlsx {

struct DateStyles {
    DateSystem system = DateSystem::from1900;
    std::vector<bool> dateFormats; // by cell format index (a cell's `s`)
    bool any = false;              // some cell format is a date format

    bool isDate(std::uint64_t cellFormat) const {
        return cellFormat < dateFormats.size() && dateFormats[cellFormat];
    }
};

// Whether a number format code shows a date: outside quoted text, bracketed parts ([Red],
// [$-409]), escaped and spacing characters, it holds a day, month or year ("dd.mm.yyyy",
// "mmm-yy", "yyyy-mm-dd hh:mm"). A time of day alone ("h:mm", "mm:ss") and elapsed time
// ("[h]:mm") have no day to show and are no date; neither are number formats ("0.00", "#,##0",
// 0.00" days").
bool isDateFormatCode(std::string_view code);
// The built-in number formats that show a date (14 to 17, 22 and the East Asian date formats).
bool isBuiltInDateFormat(std::uint32_t id);

// The date formats of the workbook's style part (none when it has no style part) in the given
// date system.
[[nodiscard]] Result<DateStyles, PartError> readDateStyles(Package &package, std::string_view workbook,
                                                           DateSystem system);

} // namespace tv::import::xlsx
