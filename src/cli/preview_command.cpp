// `preview FILE`: what the window's preview shows, as JSON: the header row, the profile and its
// notice, every mapped row with its status, the counts and the summary line.
#include "cli/preview_command.h"

#include "cli/proposal_output.h"
#include "flow/preview_summary.h"
#include "mapping/profile_json.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <variant>

namespace tv::cli {

namespace {

// Pads to a fixed width, so 5 January 2027 gives "2027-01-05" and the texts of four-digit years
// sort by date.
std::string isoDay(mapping::Day day) {
    const std::chrono::year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// The words are part of the JSON that scripts read, so changing one changes the output format.
// Whatever is not tested for here comes out as "error", so a new kind of disposition needs its own
// line.
const char *dispositionCode(const mapping::RowDiagnostics::RowStatus::Disposition &disposition) {
    using Status = mapping::RowDiagnostics::RowStatus;
    if (std::holds_alternative<Status::Included>(disposition)) return "included";
    if (std::holds_alternative<Status::ExcludedByUser>(disposition)) return "excludedByUser";
    if (std::holds_alternative<Status::LeftOutByRule>(disposition)) return "leftOutByRule";
    if (std::holds_alternative<Status::ExportedBefore>(disposition)) return "exportedBefore";
    return "error";
}

// Without a profile nothing is mapped: how to choose one, or make one.
std::string noProfileNote(const flow::ConversionFlowViewModel &flow) {
    std::string note = "No profile is selected, so no rows are mapped. Choose one with --profile NAME";
    if (!flow.profiles().empty()) {
        // Two profiles A and B give (saved: “A”, “B”). The names go in as stored; the caller
        // passes the whole note through forTerminal before printing it.
        note += " (saved: ";
        for (std::size_t i = 0; i < flow.profiles().size(); ++i)
            note += (i == 0 ? "\u201C" : ", \u201C") + flow.profiles()[i].name + "\u201D";
        note += ")";
    }
    note += " or --profile-file FILE.json, let the file propose its mapping with --guess, or make one: colvaro-cli "
            "profiles new NAME --from FILE --guess (or --date COLUMN --amount COLUMN --payee COLUMN; see colvaro-cli "
            "profiles new --help).";
    return note;
}

// Writes the JSON piece by piece instead of building a document of all rows first. Text passed to
// raw must already be valid JSON, while free text goes through jsonString to be quoted. Each
// member after the first brings its own leading comma, so an optional one can be left out without
// disturbing its neighbours.
void writePreview(const FlowSession &session, const std::optional<mapping::Proposal> &proposal, Output &out) {
    const flow::ConversionFlowViewModel &flow = *session.flow;
    const auto *grid = flow.currentGrid();
    out.raw("{\"sheet\":");
    if (grid != nullptr)
        out.jsonString(grid->sheetName());
    else
        out.raw("null");
    out.raw(",\"headerRowIndex\":");
    if (flow.hasHeaderRow())
        out.number(flow.headerRowIndex());
    else
        out.raw("null"); // the profile says the file has none
    out.raw(",\"profile\":");
    if (flow.selectedProfile())
        out.jsonString(flow.selectedProfile()->name);
    else
        out.raw("null");
    out.raw(",\"profileNotice\":");
    // When the session has taken the profile switch back, the notice would tell of a switch that
    // no longer holds, so null is written.
    if (flow.profileNotice() && !session.profileSwitchTakenBack)
        out.jsonString(*flow.profileNotice());
    else
        out.raw("null");
    // The key is absent without a proposal, not null. The replace handler puts a substitute
    // character for bytes that are not valid UTF-8, where dump would otherwise throw in the middle
    // of the output.
    if (proposal)
        out.raw(",\"proposal\":")
            .raw(proposalJson(*proposal).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    out.raw(",\"rows\":[\n");

    const auto &statuses = flow.rowStatuses();
    const auto &rows = flow.mappedRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        // Statuses come in row order: take the one at the same position, looking up only if not.
        const auto &entries = statuses.entries();
        const auto *status = i < entries.size() && entries[i].id == row.id ? &entries[i].status : statuses.find(row.id);
        out.raw("{\"sourceRow\":").number(row.sourceRowIndex);
        out.raw(",\"status\":");
        // A row without a status keeps the keys status, disposition and duplicateOfRow, each with
        // null.
        if (status != nullptr)
            out.jsonString(status->text());
        else
            out.raw("null");
        out.raw(",\"disposition\":");
        // The codes are fixed plain words with nothing to escape, so quotes around them are
        // enough.
        if (status != nullptr)
            out.raw("\"").raw(dispositionCode(status->disposition)).raw("\"");
        else
            out.raw("null");
        // When and where a row exported before went: the export's day (ISO) and the file written.
        if (status != nullptr)
            if (const auto *before = std::get_if<mapping::RowDiagnostics::RowStatus::ExportedBefore>(&status->disposition)) {
                // These two keys appear only on rows exported before; other rows lack them instead
                // of carrying null.
                out.raw(",\"exportedOn\":\"").raw(isoDay(mapping::Day(before->exportedOn))).raw("\"");
                out.raw(",\"exportedTo\":").jsonString(before->exportedTo);
            }
        out.raw(",\"duplicateOfRow\":");
        // This number counts from one, unlike sourceRow: a duplicate of the first data row gives 1
        // here, while that first row has sourceRow 0.
        if (status != nullptr && status->duplicateOfRow)
            out.number(*status->duplicateOfRow);
        else
            out.raw("null");
        // A row is a transaction, left out by a rule, or an error. The last branch uses error()
        // without a test, so it relies on there being no fourth case.
        if (const auto *t = row.transaction()) {
            out.raw(",\"date\":\"").raw(isoDay(t->date)).raw("\"");
            // Written as a string, not a JSON number, so a reader that parses numbers as floating
            // point cannot alter the decimals.
            out.raw(",\"amount\":\"").raw(t->amount.toPlainString()).raw("\"");
            out.raw(",\"payee\":").jsonString(t->payee);
            out.raw(",\"memo\":").jsonString(t->memo);
            out.raw(",\"error\":null}");
        } else if (const auto *leftOut = row.leftOut()) {
            // error stays null because leaving the row out was intended; the additional rule key
            // names the rule that did it.
            out.raw(",\"date\":null,\"amount\":null,\"payee\":null,\"memo\":null,\"error\":null,\"rule\":");
            out.jsonString(leftOut->ruleName).raw("}");
        } else {
            out.raw(",\"date\":null,\"amount\":null,\"payee\":null,\"memo\":null,\"error\":");
            out.jsonString(row.error()->message).raw("}");
        }
        // A comma follows each row but the last, as JSON allows no trailing one. With no rows the
        // loop writes nothing and the array closes empty.
        out.raw(i + 1 < rows.size() ? ",\n" : "\n");
    }

    const auto summary = mapping::RowDiagnostics::summary(statuses);
    out.raw("],\"summary\":{\"total\":").number(summary.total);
    out.raw(",\"included\":").number(summary.included);
    out.raw(",\"excluded\":").number(summary.excluded);
    out.raw(",\"errors\":").number(summary.errors);
    out.raw(",\"duplicates\":").number(summary.duplicates);
    // This count and the next are written only above zero, so a reader has to take a missing key
    // as 0.
    if (summary.leftOut > 0) out.raw(",\"leftOut\":").number(summary.leftOut);
    if (summary.exportedBefore > 0) out.raw(",\"exportedBefore\":").number(summary.exportedBefore);
    out.raw("},\"summaryLine\":").jsonString(flow::previewSummaryLine(summary));
    // Only when there is something to point out: the hints under the window's summary.
    // A proposed choice the file cannot settle is a hint too.
    auto hints = flow.hints();
    if (proposal)
        for (const auto *choice : proposal->unsure()) {
            // Only code and message are set. The hint concerns a choice for the whole file, so it
            // gets no row key below.
            flow::ConversionFlowViewModel::Hint hint;
            hint.code = "proposalUnsure";
            hint.message = "Unsure " + choiceName(*choice) + ": " + choice->reason;
            // hints is a copy of the flow's list, so adding to it leaves the flow unchanged.
            hints.push_back(std::move(hint));
        }
    if (!hints.empty()) {
        out.raw(",\"hints\":[");
        for (std::size_t i = 0; i < hints.size(); ++i) {
            // The comma goes before every hint but the first, so the loop need not know which one
            // is last.
            out.raw(i == 0 ? "{\"code\":" : ",{\"code\":").jsonString(hints[i].code);
            out.raw(",\"message\":").jsonString(hintText(hints[i]));
            if (hints[i].row) out.raw(",\"row\":").number(*hints[i].row);
            out.raw("}");
        }
        out.raw("]");
    }
    // Only with a balance column: the closing balance and the check of the amounts against it.
    if (const auto balances = flow.balanceCheck()) {
        out.raw(",\"balance\":{\"closing\":");
        // The amounts can be checked even when no closing balance was found; closing and asOf are
        // then null together, never just one of them.
        if (balances->closing) {
            out.raw("\"").raw(balances->closing->amount.toPlainString()).raw("\",\"asOf\":\"");
            out.raw(isoDay(balances->closing->asOf)).raw("\"");
        } else {
            out.raw("null,\"asOf\":null");
        }
        // Needed to read the next number: no rows failing to add up says nothing if no rows were
        // compared.
        out.raw(",\"rowsCompared\":").number(balances->rowsCompared);
        out.raw(",\"rowsNotAddingUp\":").number(balances->rowsNotAddingUp).raw("}");
    }
    // Only when amounts could not be read and another format reads more of them.
    if (const auto suggestion = flow.suggestedAmountFormat())
        out.raw(",\"amountFormatSuggestion\":").raw(mapping::encodeAmountFormat(*suggestion).dump());
    out.raw("}\n");
}

} // namespace

void addPreviewCommand(CLI::App &app, Runner &run) {
    auto options = std::make_shared<OpenOptions>();
    auto *command = app.add_subcommand("preview", "Open the file as the window does and print its preview as JSON");
    // This text is the description of the output that users see, so a key added, renamed or
    // dropped in writePreview has to be changed here as well.
    command->footer(
        "Prints JSON: sheet, headerRowIndex "
        "(zero-based), profile, profileNotice, rows, summary and summaryLine (the line above the "
        "window's preview), and hints ({code, message, row?}) when something should be pointed out: "
        "a clean-up or rule pattern that took too long on some cells (patternTooSlow; those cells "
        "were left as they were), dates written both day and month first (datesDisagree), rows "
        "that do not add up to their balance (balanceDisagrees), rows holding characters "
        "Windows-1252 cannot hold while the profile's qfxText is windows1252 (the file cannot be "
        "written then) or latin (they will be spelled in Latin letters) (textNotInEncoding, with "
        "the first such row), a proposed choice the file cannot settle "
        "(proposalUnsure, with --guess). With --guess, proposal holds the proposed mapping: headerRowIndex, "
        "columns (index: field), amountFormat, dateFormat, accountCurrency, encoding, summaryRows (rows left "
        "out, numbered as the preview shows them) and choices ({kind, field?, column?, value, confidence: "
        "sure|unsure, reason}). With a balance column, balance "
        "holds the closing balance (closing, asOf: the latest-dated exported row with a balance) "
        "and how many rows were compared with the balance before them and did not add up "
        "(rowsCompared, rowsNotAddingUp). When amounts could not be read, "
        "amountFormatSuggestion holds the \"amountFormat\" that reads more of them (put it in the "
        "profile; it is also told on stderr).\n"
        "Each row: sourceRow is the row's zero-based position among the data rows (the rows after "
        "the header row); the preview shows it as row sourceRow + 1, the number --exclude takes "
        "and duplicateOfRow gives. An error row has date, amount, payee and memo null and its "
        "message in error.\n"
        "Order: --profile/--profile-file is chosen, the file is opened (header row detected, or "
        "the one remembered for the profile; remembered exclusions restored; a file holding "
        "another profile's identifiers switches to it with a notice, after which the chosen "
        "profile is taken again), then --header-row is applied (a different header row maps the "
        "rows again, dropping remembered exclusions), then --exclude replaces the exclusions.\n"
        "Without --profile or --profile-file, the profile used last and the automatic selection "
        "apply, as in the window.");
    options->addTo(*command);
    // Parsing only stores the action. Both closures share ownership of the options, which CLI11
    // fills after this function has returned.
    command->callback([&run, options] {
        run = [options]() -> int {
            FlowSession &session = processSession();
            // Has to come first: everything written below is read from the state this leaves in
            // the session's flow. The proposal is kept apart and handed on to writePreview.
            const auto proposal = openWithOptions(session, *options);
            // Goes to standard error so that standard output holds nothing but JSON; the preview
            // is still printed.
            if (const auto &problem = session.flow->storeProblem()) std::cerr << forTerminal(*problem) << '\n';
            Output out;
            writePreview(session, proposal, out);
            // The output is finished before the notes below are written, so they do not land in
            // the middle of the JSON on a terminal.
            out.finish();
            // Having no profile is not a failure: the JSON is complete, with null for the profile,
            // and this note only says how to go on.
            if (!session.flow->selectedProfile())
                std::fprintf(stderr, "%s\n", forTerminal(noProfileNote(*session.flow)).c_str());
            // The same suggestion is already in the JSON. It is repeated in the same encoding, so
            // it can be pasted into a profile as it stands.
            if (const auto suggestion = session.flow->suggestedAmountFormat())
                std::fprintf(stderr,
                             "Some amounts could not be read. This amount format reads more of them; put it in the "
                             "profile as \"amountFormat\": %s\n",
                             mapping::encodeAmountFormat(*suggestion).dump().c_str());
            // Error rows do not change the exit code; a script has to look at the summary's errors
            // count.
            return exitSuccess;
        };
    });
}

} // namespace tv::cli
