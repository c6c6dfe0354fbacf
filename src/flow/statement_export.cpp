/*
 * Turns the reviewed rows into the export check and into the QFX file. Both routes take the
 * closing balance from closingBalanceOf, so the figure in the check is the one the file is written
 * with. Both also pass on the whole row list when every row can be exported, and references to the
 * included rows otherwise. writeStatement works out the export plan before the write and hands it
 * back only when the write succeeds.
 */
#include "flow/statement_export.h"

#include "flow/qfx_export.h"
#include "qfx/qfx_text.h"

#include <algorithm>
#include <utility>

namespace tv::flow {

std::optional<mapping::BalanceCheck> balanceCheckOf(const ReviewedStatement &statement) {
    return statement.review.balanceCheck(statement.profile, statement.dataRows);
}

std::optional<mapping::LedgerBalance> closingBalanceOf(const ReviewedStatement &statement) {
    // A stated balance returns here, so the balance column is not consulted beside it.
    if (statement.stated)
        return ledgerBalanceOf(*statement.stated, statement.review.mappedRows(), statement.review.excludedRowIDs());
    if (const auto balances = balanceCheckOf(statement)) return balances->closing;
    return std::nullopt;
}

namespace {

// The check over the transactions as they lie (every row, or pointers to the included ones), with
// the balances and the file's notes.
template <class Make> ExportCheck completedCheck(const ReviewedStatement &statement, const Make &make,
                                                 std::string_view locale) {
    // The two calls pass different types, which is why make is a generic lambda; calling this
    // outer one on the spot lets check be initialised from either.
    ExportCheck check = [&] {
        if (const auto rows = statement.review.allRowsExportable()) return make(*rows);
        return make(statement.review.exportableTransactionRefs());
    }();
    std::optional<mapping::BalanceCheck> balances = balanceCheckOf(statement);
    const std::optional<mapping::LedgerBalance> closing = closingBalanceOf(statement);
    if (statement.stated) {
        // Without a balance column there is no check to carry the stated closing balance, so an
        // empty one is made. With one, the stated figure replaces the column's closing.
        if (!balances) balances = mapping::BalanceCheck{};
        balances->closing = closing;
    }
    if (balances) check = std::move(check).withBalance(*balances, locale);
    check.fileNotes = fileNotes(statement.review.mappedRows(), statement.review.excludedRowIDs(), statement.profile,
                                closing.has_value());
    check.exportedBeforeLeftOut = statement.review.exportedBeforeLeftOut();
    return check;
}

} // namespace

ExportCheck makeExportCheck(const ReviewedStatement &statement, const SheetIdentifiers &identifiers,
                            std::string_view locale) {
    return completedCheck(
        statement,
        [&](const auto &transactions) {
            return ExportCheck::makeByReference(transactions, statement.profile, identifiers.sheetRows,
                                                identifiers.profiles, locale);
        },
        locale);
}

ExportCheck makeExportCheck(const ReviewedStatement &statement, const store::Verdict &verdict,
                            std::string_view locale) {
    return completedCheck(
        statement,
        [&](const auto &transactions) {
            return ExportCheck::makeByReference(transactions, statement.profile, verdict, locale);
        },
        locale);
}

Result<std::optional<ExportMemory::ExportPlan>, std::string> writeStatement(const ReviewedStatement &statement, const std::filesystem::path &file,
                                         std::chrono::system_clock::time_point now, unsigned threads,
                                         const std::function<bool()> &cancelled) {
    const mapping::MappingProfile *profile = statement.profile;
    QFXFileOptions options;
    options.settings = profile ? profile->accountSettings : mapping::AccountSettings{};
    // The closing balance, when the user or the balance column gives one.
    options.closing = closingBalanceOf(statement);
    options.rules = qfx::DocumentRules::of(profile);
    // Named by its row and column before anything is written: the encoder could only name a line
    // of a file the user never sees.
    if (options.rules.text == mapping::QFXText::windows1252)
        if (const auto found = findTextNotInEncoding(statement.review.mappedRows(), statement.review.excludedRowIDs(), profile))
            return unexpected(firstCharacterNotInEncoding(*found) + ".");
    options.now = now;
    options.threads = threads;
    options.cancelled = cancelled;
    const RowReview &review = statement.review;
    std::optional<ExportMemory::ExportPlan> plan;
    if (review.memory().active() && profile != nullptr) {
        const auto &rows = review.mappedRows();
        // Positions in mappedRows, ascending. Of rows 0 to 3, where 1 has no transaction and 3 is
        // left out, this holds 0 and 2.
        std::vector<std::size_t> written;
        written.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].transaction() != nullptr && !review.rowLeftOut(i)) written.push_back(i);
        // A thread count of 0 is raised to 1 for the planner; the writer gets options.threads as
        // it was passed.
        plan = review.memory().planExport(rows, std::move(written), std::max(1u, options.threads));
        // The ids must be set before the write, so that the file is written with those of the plan
        // returned for recording.
        options.fitids = plan->fitids;
    }
    const auto rows = review.allRowsExportable();
    auto done = rows ? writeQFXFile(file, *rows, options) : writeQFXFile(file, review.exportableTransactionRefs(), options);
    // On failure the plan is dropped, so the caller has nothing to record for an export that did
    // not complete.
    if (!done) return unexpected(std::move(done.error()));
    return plan;
}

} // namespace tv::flow
