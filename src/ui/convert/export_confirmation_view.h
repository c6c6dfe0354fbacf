// The sheet shown before a QFX file is written: what would be exported, whether the file's
// account identifiers agree with the chosen profile, and, unless they do, a box the user must tick
// before the confirm button wakes up. Accepting means "go on and ask for a location"; rejecting
// discards the check. The window that shows it runs it with exec():
//
//     ExportConfirmationView view(check, window);
//     if (view.exec() == QDialog::Accepted) ...
//
// Children have object names for tests and callers: "confirmButton", "cancelButton",
// "acknowledgement" (the check box, absent for a confirmed verdict; its accessible name is the
// acknowledgement's text) beside its wrapping label "acknowledgementText", "verdictText",
// "verdictIcon", and with a balance column "balanceText" and "balanceIcon".
//
// Under the verdict, each of the check's file notes: what a reader will misread (orange) or what
// keeps the file from being written at all (red, and the confirm button stays disabled); their
// texts are named "fileNote", with the note's code in the property "noteCode".
//
// Without a balance column the sheet asks for the statement's closing balance ("closingBalanceField",
// "closingDateField", and "closingBalanceProblem" for a text that is not an amount); until one is
// given, the note that the file will say 0.00 stays.
#pragma once

#include "flow/export_check.h"
#include "flow/file_findings.h"
#include "mapping/transaction.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv::ui {

class ExportConfirmationView : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 440;

    // The closing balance the sheet asks for: what was given before for the file open now, and the
    // day of the latest transaction exported, the balance's day unless another is chosen.
    struct ClosingBalanceQuestion {
        std::optional<flow::StatedBalance> given;
        mapping::Day lastDay;
    };

    explicit ExportConfirmationView(flow::ExportCheck check, QWidget *parent = nullptr);
    // Asks for the closing balance too (a profile without a balance column).
    ExportConfirmationView(flow::ExportCheck check, std::optional<ClosingBalanceQuestion> closing,
                           QWidget *parent = nullptr);

    const flow::ExportCheck &check() const { return check_; }
    bool acknowledged() const;
    bool asksClosingBalance() const { return closing_.has_value(); }
    // The closing balance typed, when the sheet asks for one and its field holds an amount; without
    // a day of its own when the day is the latest transaction's.
    std::optional<flow::StatedBalance> statedClosingBalance() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void addClosingBalanceRow(QGridLayout *grid, int row);
    void addFileNotes(QLayout *stack);
    // The typed balance: nothing for an empty field, and an unreadable text as such.
    struct TypedBalance {
        bool empty = true;
        std::optional<base::Decimal> amount;
    };
    TypedBalance typedBalance() const;
    void closingBalanceTyped();
    void updateConfirmButton();
    void applyColours();
    void fitHeight();
    // An icon and a wrapping text beside it, for the balance and verdict lines.
    static QHBoxLayout *symbolLine(const flow::ExportConfirmation::VerdictLine &line, QLabel *icon, QLabel *text);

    flow::ExportCheck check_;
    flow::ExportConfirmation::VerdictLine verdict_;
    std::optional<flow::ExportConfirmation::VerdictLine> balance_;
    QList<QLabel *> rowLabels_;
    QLabel *balanceIcon_ = nullptr;
    QLabel *balanceText_ = nullptr;
    QLabel *verdictIcon_ = nullptr;
    QLabel *verdictText_ = nullptr;
    QCheckBox *acknowledgement_ = nullptr;
    QLabel *acknowledgementText_ = nullptr;
    QPushButton *confirmButton_ = nullptr;
    struct NoteLine {
        flow::ExportConfirmation::VerdictLine line;
        QLabel *icon = nullptr;
        QLabel *text = nullptr;
    };
    QList<NoteLine> notes_;
    std::optional<ClosingBalanceQuestion> closing_;
    QLineEdit *closingAmount_ = nullptr;
    QDateEdit *closingDate_ = nullptr;
    QLabel *closingProblem_ = nullptr;
    // The note that the file says 0.00, shown while no closing balance is typed.
    QWidget *noClosingBalance_ = nullptr;
};

} // namespace tv::ui
