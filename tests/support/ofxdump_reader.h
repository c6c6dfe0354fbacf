// Reads a stored QFX file back with libofx's ofxdump, an OFX reader independent of ours, and
// collects what it reports. ofxdump shows midnight UTC shifted by its own time-zone handling, so
// dates are kept as the day only ("Mar 5 2024").
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tv::test {

inline constexpr const char *kOfxdump = "/usr/bin/ofxdump";

// The values are the text that ofxdump printed, not parsed numbers; only the date is rearranged. A
// field stays empty if its line did not appear.
struct DumpedTransaction {
    std::string type;
    std::string date; // "Mar 5 2024"
    std::string amount;
    std::string fitid;
    std::string name;
    std::string memo;
};

struct OfxDump {
    // It stays -1 if the command could not be started, and is -1 as well if it did not exit
    // normally.
    int exitCode = -1;
    std::string output;   // stdout
    std::string messages; // stderr
    std::string accountNumber;
    std::string bankID;
    std::string accountType;
    std::string currency;
    std::string ledgerBalance;
    std::string ledgerBalanceDate; // "Mar 5 2024"
    std::vector<DumpedTransaction> transactions;

    // ofxdump's own complaints; its INFO lines about the proprietary tag are harmless.
    bool hasProblems() const {
        for (const std::string *text : {&output, &messages})
            if (text->find("ERROR") != std::string::npos || text->find("WARNING") != std::string::npos)
                return true;
        return false;
    }
};

namespace detail {

// Takes what follows the first occurrence of the label, so a value that contains the label again
// stays whole. Without the label the result is empty.
inline std::string valueAfter(const std::string &line, std::string_view label) {
    const std::size_t at = line.find(label);
    return at == std::string::npos ? std::string() : line.substr(at + label.size());
}

// "Tue Mar  5 10:59:00 2024 UTC" -> "Mar 5 2024"
inline std::string dayOf(const std::string &shown) {
    // Reading word by word skips repeated spaces, so the padded "Mar  5" gives "5". The weekday
    // and the time are read only to reach the other parts.
    std::istringstream in(shown);
    std::string weekday, month, dayNumber, time, year;
    in >> weekday >> month >> dayNumber >> time >> year;
    return month + " " + dayNumber + " " + year;
}

inline bool startsWith(const std::string &line, std::string_view prefix) { return line.rfind(prefix, 0) == 0; }

} // namespace detail

// Runs ofxdump on the file; its standard error goes to `errorsFile`.
inline OfxDump runOfxdump(const std::filesystem::path &file, const std::filesystem::path &errorsFile) {
    using detail::startsWith;
    using detail::valueAfter;
    OfxDump dump;
    // The quotes keep a path with spaces in one piece. Standard error goes to a file because the
    // pipe carries only standard output.
    const std::string command =
        std::string(kOfxdump) + " '" + file.string() + "' 2>'" + errorsFile.string() + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return dump;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) dump.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // `pclose` returns a wait status, from which the exit code must be extracted. The command runs
    // through a shell, so a missing ofxdump shows up as exit code 127, not as a failed `popen`.
    dump.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The file is read only after `pclose` has waited for the command, so the messages are
    // complete.
    std::ifstream errors(errorsFile, std::ios::binary);
    dump.messages.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());

    std::istringstream lines(dump.output);
    std::string line;
    // Points to the transaction being filled, or is null outside one. Adding to the vector may
    // move its elements, so the pointer is taken afresh after each addition.
    DumpedTransaction *current = nullptr;
    while (std::getline(lines, line)) {
        // This test must come before the wider "ofx_proc" one, which matches the same line.
        // Another kind of block ends the transaction, so its lines are not added to the last one.
        if (startsWith(line, "ofx_proc_transaction()")) {
            dump.transactions.emplace_back();
            current = &dump.transactions.back();
        } else if (startsWith(line, "ofx_proc")) {
            current = nullptr;
        }
        // The account fields are read in whatever block they appear, and a later line replaces an
        // earlier value.
        if (startsWith(line, "    Account #: ")) dump.accountNumber = valueAfter(line, "Account #: ");
        if (startsWith(line, "    Bank ID: ")) dump.bankID = valueAfter(line, "Bank ID: ");
        if (startsWith(line, "    Account type: ")) dump.accountType = valueAfter(line, "Account type: ");
        if (startsWith(line, "    Default Currency: ")) dump.currency = valueAfter(line, "Default Currency: ");
        if (startsWith(line, "    Ledger balance: ")) dump.ledgerBalance = valueAfter(line, "Ledger balance: ");
        if (startsWith(line, "    Ledger balance date: "))
            dump.ledgerBalanceDate = detail::dayOf(valueAfter(line, "Ledger balance date: "));
        // Without this, lines outside a transaction would write through a null pointer.
        if (!current) continue;
        if (startsWith(line, "    Transaction type: ")) current->type = valueAfter(line, "Transaction type: ");
        if (startsWith(line, "    Date posted: ")) current->date = detail::dayOf(valueAfter(line, "Date posted: "));
        if (startsWith(line, "    Total money amount: "))
            current->amount = valueAfter(line, "Total money amount: ");
        // The shorter label is enough here, as the prefix has already identified the line and the
        // label's first occurrence is at its end.
        if (startsWith(line, "    Financial institution's ID for this transaction: "))
            current->fitid = valueAfter(line, "transaction: ");
        if (startsWith(line, "    Name of payee or transaction description: "))
            current->name = valueAfter(line, "description: ");
        if (startsWith(line, "    Extra transaction information (memo): "))
            current->memo = valueAfter(line, "(memo): ");
    }
    return dump;
}

} // namespace tv::test
