#include "flow/qfx_export.h"

#include "base/atomic_file.h"
#include "base/currency_code.h"
#include "mapping/account_field_checks.h"
#include "qfx/qfx_text.h"
#include "qfx/windows1252.h"

#include <algorithm>

namespace tv::flow {

namespace {

template <class Transactions>
Result<void, std::string> writeDocument(const std::filesystem::path &file, const Transactions &transactions,
                                        const QFXFileOptions &options) {
    mapping::AccountSettings settings = options.settings;
    // A profile stored before its fields were checked may hold what no QFX field can.
    if (const auto problem = mapping::accountSettingsProblem(settings)) return unexpected(problem->message);
    // CURDEF is what the importing program books the amounts in: a code it does not know must not
    // reach it. A code typed in small letters is written in capitals.
    const auto currency = base::isoCurrencyCode(settings.currency);
    if (!currency)
        return unexpected("the account currency \u201C" + settings.currency +
                          "\u201D is not an ISO 4217 currency code (such as USD, EUR or GBP)");
    settings.currency = *currency;
    // The document goes to the file piece by piece, each piece encoded as it is written: the
    // export never holds the whole text. Until the commit the destination keeps its old content,
    // and any failure before it removes the temporary file.
    auto writer = base::AtomicFileWriter::create(file);
    if (!writer) return unexpected(writer.error());
    qfx::Windows1252Encoder encoder;
    std::optional<std::string> failure;
    qfx::StreamOptions stream;
    stream.threads = std::max(1u, options.threads);
    stream.rules = options.rules;
    const bool encode = qfx::storedInWindows1252(options.rules.text);
    const auto sink = [&](std::string_view piece) {
        if (options.cancelled && options.cancelled()) {
            failure = "cancelled";
            return false;
        }
        const auto encoded = encode ? encoder.encode(piece) : Result<std::string_view, qfx::Windows1252Error>(piece);
        if (!encoded) {
            failure = encoded.error().description();
            return false;
        }
        if (auto appended = writer->append(*encoded); !appended) {
            failure = appended.error();
            return false;
        }
        return true;
    };
    if (!qfx::QFXWriter::streamDocumentByReference(settings, transactions, options.now, sink, stream, options.closing, options.fitids))
        return unexpected(failure.value_or("The document was not completed."));
    if (auto finished = encoder.finish(); encode && !finished) return unexpected(finished.error().description());
    return writer->commit();
}

} // namespace

Result<void, std::string> writeQFXFile(const std::filesystem::path &file, const mapping::RowTransactions &transactions,
                                       const QFXFileOptions &options) {
    return writeDocument(file, transactions, options);
}

Result<void, std::string> writeQFXFile(const std::filesystem::path &file,
                                       const std::vector<const mapping::Transaction *> &transactions,
                                       const QFXFileOptions &options) {
    return writeDocument(file, transactions, options);
}

std::string defaultExportFileName(const std::optional<std::filesystem::path> &source) {
    if (!source) return "transactions.qfx";
    return source->stem().string() + ".qfx";
}

ExportOutcome runExportSequence(const ExportSequence &sequence, const ExportRunner &runner) {
    if (sequence.questions == nullptr) return ExportOutcome::cancelled;
    const auto destination = sequence.questions->chooseExportDestination(sequence.suggestedName);
    if (!destination) return ExportOutcome::cancelled;
    const ExportWrite write = [&](const std::function<bool()> &cancelled) {
        return sequence.write(destination->path, cancelled);
    };
    std::optional<Result<void, std::string>> written;
    if (runner)
        written = runner(write);
    else
        written = write({});
    if (!written) return ExportOutcome::cancelled; // the write stopped; the destination is as it was
    if (!*written) {
        sequence.reportFailure(written->error());
        return ExportOutcome::failed;
    }
    if (destination->openImmediately && sequence.desktop != nullptr)
        (void)sequence.desktop->openInRegisteredApplication(destination->path);
    return ExportOutcome::exported;
}

} // namespace tv::flow
