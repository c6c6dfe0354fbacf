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
#pragma once

#include "flow/export_check.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tv::ui {

class ExportConfirmationView : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 440;

    explicit ExportConfirmationView(flow::ExportCheck check, QWidget *parent = nullptr);

    const flow::ExportCheck &check() const { return check_; }
    bool acknowledged() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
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
};

} // namespace tv::ui
