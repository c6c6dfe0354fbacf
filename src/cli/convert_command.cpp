// `convert FILE -o OUT.qfx`: the window's export from a terminal. The export check is printed as
// the confirmation sheet shows it; --yes stands for its acknowledgement checkbox.
#include "cli/convert_command.h"

#include "cli/proposal_output.h"
#include "flow/export_check.h"
#include "flow/preview_summary.h"
#include "mapping/account_field_checks.h"
#include "mapping/amount_reader.h"
#include "store/verdict.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

namespace tv::cli {

namespace {

// Turns a bank export into a QFX file in one run. Parsing only fills the options and stores a
// runner; the runner opens the file in the shared session, puts the flow through a series of
// guards, prints the export check and only then has the flow write. A guard that fails throws
// CommandError, which ends the run before anything is written. The same check object feeds the
// printed lines, the refusals and the final count, so nothing that changes the flow's rows may
// come between building it and exporting.
struct ConvertOptions {
    OpenOptions open;
    std::string output;
    // Lifts two refusals only: an unsure proposal under --guess and an account the check does not
    // confirm. Error rows, faulty account settings and text the file cannot hold are refused with
    // or without it.
    bool yes = false;
    bool openAfterwards = false;
    // Both stay text until statedBalance reads them, and an empty string counts as not given.
    std::string closingBalance;
    std::string closingDate;
    bool includeExported = false;
};

// The `profiles set` key of an account field.
std::string settingKey(mapping::AccountField field) {
    // There is no default case, so a compiler can warn when an account field is added without a
    // key here. The return below only serves a value outside the enumerators.
    switch (field) {
    case mapping::AccountField::bankID: return "bank-id";
    case mapping::AccountField::accountID: return "account-id";
    case mapping::AccountField::currency: return "account-currency";
    }
    return "account-id";
}

// --closing-balance AMOUNT [--closing-date YYYY-MM-DD]; nothing without them.
std::optional<flow::StatedBalance> statedBalance(const ConvertOptions &options) {
    if (options.closingBalance.empty()) {
        // A date alone has no balance to belong to, so it is a usage error instead of being
        // dropped silently.
        if (!options.closingDate.empty())
            throw CommandError{exitUsage, "--closing-date: give the balance with --closing-balance AMOUNT"};
        return std::nullopt;
    }
    // Read as the profile's amounts are read without options, so its plain text is held to their
    // digit limit: "1e999999999" would otherwise be a billion digits on the screen and in the file.
    const auto amount = mapping::readTypedAmount(options.closingBalance, mapping::AmountFormat{});
    if (!amount)
        throw CommandError{exitUsage, "--closing-balance: \"" + options.closingBalance +
                                          "\" is not an amount (a number with \".\" as the decimal point: -1234.56)"};
    // The day stays empty without --closing-date; it is filled in below only once the date has
    // proved valid.
    flow::StatedBalance stated{*amount, std::nullopt};
    if (!options.closingDate.empty()) {
        unsigned year = 0, month = 0, day = 0;
        char rest = 0;
        // The trailing %c catches anything after the day: "2024-01-31" gives 3, "2024-01-31x" and
        // "2024-01-315" give 4, and "2024-01" gives 2. Only 3 is accepted. The widths are upper
        // limits, so "2024-1-5" is read too.
        const bool read = std::sscanf(options.closingDate.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &rest) == 3;
        const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(year)), std::chrono::month(month),
                                               std::chrono::day(day)};
        // The pattern lets impossible days through, such as 2023-02-30; ok() turns them away. This
        // has to come before the conversion to sys_days, which would carry that date over to 2
        // March without complaint.
        if (!read || !date.ok())
            throw CommandError{exitUsage, "--closing-date: \"" + options.closingDate + "\" is not a date (YYYY-MM-DD)"};
        stated.asOf = mapping::Day(std::chrono::sys_days(date));
    }
    return stated;
}

// Error rows still included are what keeps the Export button disabled: name them.
std::string refusalWithoutExport(const flow::ConversionFlowViewModel &flow) {
    // The reasons are tried from the most basic to the most specific. With no mapped rows the ones
    // further down would mislead, so a missing profile and an empty sheet are told apart first.
    if (flow.mappedRows().empty()) {
        if (!flow.selectedProfile())
            return "Nothing to export: no profile is selected (choose one with --profile or --profile-file, or "
                   "make one with colvaro-cli profiles new).";
        return "Nothing to export: the sheet has no data rows below the header row.";
    }
    // Limits both the rows printed and the numbers collected for the suggested --exclude list.
    constexpr std::size_t listed = 20;
    std::vector<const mapping::MappedRow *> errors;
    for (const auto &row : flow.mappedRows())
        if (row.error() != nullptr && flow.excludedRowIDs().count(row.id) == 0) errors.push_back(&row);
    // Comes before the test for an empty error list, so that a file exported earlier in full gets
    // the advice about --include-exported and not the statement that its rows are excluded.
    if (flow.everyRowExportedBefore())
        return "Nothing to export: every row of this file was exported before (colvaro-cli history list shows "
               "when). --include-exported writes them again with the FITIDs they were first exported with.";
    if (errors.empty()) return "Nothing to export: every row is excluded.";

    std::string message = "Cannot export: " + std::to_string(errors.size()) +
                          (errors.size() == 1 ? " row has an error" : " rows have errors") +
                          " and " + (errors.size() == 1 ? "is" : "are") + " not excluded:";
    // Grows into the list for --exclude along with the message: errors in rows 4 and 9 give "4,9",
    // which can be pasted as it stands.
    std::string numbers;
    for (std::size_t i = 0; i < errors.size() && i < listed; ++i) {
        // The number has to be the one the preview shows, not the row's id or its place in this
        // list, because the user is told to pass it to --exclude.
        const std::string number = std::to_string(flow::previewRowNumber(*errors[i]));
        message += "\nRow " + number + ": " + shown(errors[i]->error()->message);
        numbers += (i == 0 ? "" : ",") + number;
    }
    // With 23 errors, 20 are named and "3 more" follows. No --exclude list is offered then, since
    // it would cover only the first 20 and the next run would be refused again.
    if (errors.size() > listed) {
        message += "\n… and " + std::to_string(errors.size() - listed) + " more.";
        message += "\nFix the mapping, or exclude the error rows with --exclude.";
    } else {
        message += "\nFix the mapping, or exclude " + std::string(errors.size() == 1 ? "it" : "them") +
                   " with --exclude " + numbers + ".";
    }
    return message;
}

// Returns exitSuccess only after the flow reports the file as exported; every other way out is a
// CommandError. Notices and warnings go to stderr, while the check and the closing line go to
// stdout.
int convert(const ConvertOptions &options) {
    FlowSession &session = processSession();
    auto &flow = *session.flow;
    // Read before the file is opened, so a mistyped amount or date fails at once and not after a
    // long mapping.
    const std::optional<flow::StatedBalance> stated = statedBalance(options);
    // Giving the sheet up saves memory, but the steps below must then work from the mapped rows
    // and cannot count on the sheet's cells.
    const auto proposal = openWithOptions(session, options.open, SheetAfterMapping::giveUp);
    flow.setStatedClosingBalance(stated);
    // A guess the file cannot settle is never exported without a person's word.
    if (proposal && !proposal->unsure().empty() && !options.yes)
        throw CommandError{exitRefused, "Export refused: the proposed mapping is unsure of:\n" + unsureLines(*proposal) +
                                            "\nCheck it with colvaro-cli preview FILE --guess; give the choice as an option "
                                            "(--header-row, --no-header, --encoding), or make a profile with colvaro-cli "
                                            "profiles new NAME --from FILE --guess and the settings that differ; or run "
                                            "again with --yes to export as proposed."};
#if defined(__GLIBC__)
    // What the mapping threads freed (their matchers' memos, the parts' buffers) stays with the
    // allocator's per-thread arenas unless handed back: 10 to 15 MB more beside the export.
    (void)malloc_trim(0);
#endif
    // Cells a pattern gave up on are exported as they were: said, not hidden.
    for (const std::string &hint : flow::patternGiveUpLines(flow.patternGiveUps()))
        std::cerr << forTerminal(hint) << '\n';
    // The export history set aside or unreadable: said, and the export goes on.
    if (const auto &problem = flow.storeProblem()) std::cerr << forTerminal(*problem) << '\n';
    // Has to be settled before canExport is asked: rows exported before are left out by default,
    // so a file made up only of such rows has nothing to export until they are taken back in.
    if (options.includeExported) {
        flow.includeExportedAgain();
    } else if (const std::size_t before = flow.exportedBeforeLeftOut(); before > 0) {
        std::cerr << before << (before == 1 ? " row was" : " rows were")
                  << " exported before and " << (before == 1 ? "is" : "are")
                  << " left out (--include-exported writes them too, with their first FITIDs).\n";
    }
    if (!flow.canExport()) throw CommandError{exitRefused, refusalWithoutExport(flow)};
    // A stored profile may hold account fields from before they were checked.
    if (const auto *profile = flow.selectedProfile() ? &*flow.selectedProfile() : nullptr) {
        if (const auto problem = mapping::accountSettingsProblem(profile->accountSettings))
            throw CommandError{exitRefused, "Export refused: " + problem->message + ". Change it with colvaro-cli "
                                            "profiles set \u201C" + shown(profile->name) + "\u201D " +
                                            settingKey(problem->field) + "=\u2026"};
    }

    // Built after the balance and the choice of rows are settled, because it is what the user sees
    // and what the refusals below are decided on.
    const flow::ExportCheck check = session.conversion.makeExportCheck(flow);
    for (const auto &row : flow::ExportConfirmation::summaryRows(check))
        std::cout << row.label << ": " << shown(row.value) << '\n';
    if (const auto balance = flow::ExportConfirmation::balanceLine(check)) std::cout << balance->text << '\n';
    std::cout << forTerminal(verdictText(check)) << '\n';
    // Pushes the check out before any refusal is thrown, so the reader sees the account and
    // verdict first even when stdout is buffered.
    std::cout.flush();
    // A file that cannot be written as it is ends here, naming the source row and column.
    for (const auto &note : check.fileNotes)
        if (note.severity == qfx::FileNote::Severity::refusal)
            throw CommandError{exitRefused, "Cannot export: " + fileNoteText(note)};

    // Passes --yes as the acknowledgement. The verdict then only selects the wording: a
    // conflicting identifier and an unconfirmed account both end with exit code 3.
    if (!flow::ExportConfirmation::isConfirmEnabled(check, options.yes)) {
        const std::string profile = "\u201C" + shown(check.profileName) + "\u201D";
        if (std::holds_alternative<store::VerdictConflict>(check.verdict))
            throw CommandError{exitRefused, "Export refused: the file holds another profile's account identifier. "
                                            "If " + profile + " is correct for this file, run again with --yes."};
        throw CommandError{exitRefused, "Export refused: the account is not confirmed. Check that " + profile +
                                            " is the right account, then run again with --yes."};
    }

    // The flow asks its questions object for the destination during the export, so the path must
    // be in place before exportConfirmed is called.
    session.questions.destination = flow::ExportDestination{options.output, options.openAfterwards};
    // A copy taken before the export, so that a problem already printed above is not repeated; a
    // new or different one is printed whether or not the export succeeds.
    const std::optional<std::string> toldBefore = flow.storeProblem();
    const auto exported = flow.exportConfirmed();
    if (const auto &problem = flow.storeProblem(); problem && problem != toldBefore)
        std::cerr << forTerminal(*problem) << '\n';
    switch (exported) {
    // Notes that refuse the file have already ended the run, so the ones left to print here are
    // warnings.
    case flow::ExportOutcome::exported:
        std::cout << "Exported " << check.transactionCount
                  << (check.transactionCount == 1 ? " transaction to " : " transactions to ") << shown(options.output)
                  << '\n';
        // What the file says or its reader will misread, on stderr once the file is there.
        for (const auto &note : check.fileNotes) std::cerr << "Warning: " << fileNoteText(note) << '\n';
        return exitSuccess;
    case flow::ExportOutcome::failed:
        // The fallback text ends in a colon because namingFile puts the path after it.
        throw CommandError{exitFileError, namingFile(flow.errorMessage().value_or("Could not export file: "), options.output)};
    case flow::ExportOutcome::cancelled:
        break;
    }
    throw CommandError{exitFileError, "Could not export file: no destination"};
}

} // namespace

void addConvertCommand(CLI::App &app, Runner &run) {
    // CLI11 writes into these fields after this function has returned, so they live in a shared
    // object that the callback and the runner keep alive.
    auto options = std::make_shared<ConvertOptions>();
    auto *command = app.add_subcommand("convert", "Show the export check and write the QFX file");
    command->footer(
        "Opens the file as `preview` does, shows the export check (profile, account, dates, "
        "transactions, net total; with a balance column the closing balance and how many rows do "
        "not add up to their balance; and whether the file's account identifiers confirm the "
        "profile), then writes the QFX file (replaced atomically) in the profile's text form "
        "(qfxText: windows1252, utf8 or latin; --qfx-text for this run) for its target program "
        "(qfxTarget). What the file will say or its reader would refuse or misread is told on "
        "stderr: characters the text form cannot hold (refused for windows1252, naming the row and "
        "column), the target's cuts and missing sign-on details, and a balance of 0.00 when no "
        "closing balance is known (--closing-balance).\n"
        "Every export is recorded in the export history (export_history.sqlite beside the profiles); rows "
        "exported before are left out (said on stderr) unless --include-exported is given.\n"
        "Refused with exit code 3 while rows with errors are not excluded (they are named), when "
        "nothing is left to export (every row excluded or exported before), when a payee or memo holds a character the file's text form "
        "windows1252 cannot hold, and when the account is not confirmed unless --yes is given.\n"
        "With --guess the mapping proposed from the file is used (nothing is saved; the rows after the "
        "transactions that are none are left out); when the proposal is unsure of a choice the export is "
        "refused with exit code 3, naming the choice, unless --yes is given.");
    options->open.addTo(*command);
    command->add_option("-o,--output", options->output, "The QFX file to write")->required();
    command->add_flag("-y,--yes", options->yes,
                      "Export although the file's identifiers do not confirm the profile "
                      "(the window's acknowledgement checkbox), or, with --guess, although the proposal is unsure "
                      "of a choice");
    command->add_flag("--include-exported", options->includeExported,
                      "Write rows exported before too, with the FITIDs they were first exported with "
                      "(without it they are left out; see docs/export-history.md)");
    command->add_flag("--open", options->openAfterwards,
                      "Open the written file in the application registered for it");
    command->add_option("--closing-balance", options->closingBalance,
                        "The statement's closing balance (-1234.56), written as the file's balance (LEDGERBAL) "
                        "in place of 0.00 or the balance column's")
        ->option_text("AMOUNT");
    command->add_option("--closing-date", options->closingDate,
                        "The day the closing balance is of (YYYY-MM-DD); default: the latest transaction's")
        ->option_text("DATE");
    // Parsing only stores the runner, and the caller starts it later. The runner is captured by
    // reference, so it must outlive the parse.
    command->callback([&run, options] { run = [options] { return convert(*options); }; });
}

} // namespace tv::cli
