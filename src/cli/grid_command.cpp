// `grid FILE`: the file's sheets exactly as read, as JSON. Rows are written one by one (one per
// line) so a million-row file never becomes one giant JSON value in memory.
#include "cli/grid_command.h"

#include <memory>

namespace tv::cli {

// Prints a file's sheets as JSON, without choosing a profile or mapping any rows. Parsing stores a
// runner, which opens the file in the shared session, settles which sheet is wanted and then
// streams the cells through the buffered writer. Open errors and an unknown sheet are thrown
// before the first byte is written, so they leave stdout empty.
void addGridCommand(CLI::App &app, Runner &run) {
    auto file = std::make_shared<std::string>();
    auto sheet = std::make_shared<std::string>();
    auto *command = app.add_subcommand(
        "grid", "Print the file's sheets as JSON: {\"sheets\":[{\"name\":…,\"rows\":[[cell,…],…]}]}, "
                "one row per line; a row without cells is [].");
    command->add_option("FILE", *file, "The bank export: a .csv file, or a workbook (.xlsx)")->required();
    command->add_option("--sheet", *sheet, "Only this workbook sheet: its name or its number from 1");
    command->callback([&run, file, sheet] {
        run = [file, sheet]() -> int {
            FlowSession &session = processSession();
            session.conversion.openFile(*session.flow, *file);
            if (session.flow->errorMessage())
                throw CommandError{exitFileError, namingFile(*session.flow->errorMessage(), *file)};
            std::optional<std::size_t> only;
            if (!sheet->empty()) only = sheetChosen(*session.flow, *sheet);
            Output out;
            out.raw("{\"sheets\":[");
            bool firstSheet = true;
            // The sheet's index is compared with the chosen one, while the comma depends on
            // firstSheet: with --sheet 3 the first sheet written has index 2 and must not follow a
            // comma.
            for (std::size_t index = 0; index < session.flow->sheetGrids().size(); ++index) {
                if (only && index != *only) continue;
                const auto &grid = session.flow->sheetGrids()[index];
                if (!firstSheet) out.raw(",");
                firstSheet = false;
                out.raw("{\"name\":").jsonString(grid.sheetName()).raw(",\"rows\":[\n");
                for (std::size_t r = 0; r < grid.rowCount(); ++r) {
                    const auto row = grid.row(r);
                    out.raw("[");
                    for (std::size_t c = 0; c < row.size(); ++c) {
                        if (c > 0) out.raw(",");
                        out.jsonString(row[c]);
                    }
                    // JSON allows no trailing comma, so of three rows the first two end in "],"
                    // and the last in "]".
                    out.raw(r + 1 < grid.rowCount() ? "],\n" : "]\n");
                }
                out.raw("]}");
            }
            out.raw("]}\n");
            // Reports a failed write as exit code 1; without it, output cut short would still
            // return success.
            out.finish();
            return exitSuccess;
        };
    });
}

} // namespace tv::cli
