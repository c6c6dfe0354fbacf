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
// "verdictIcon".
#pragma once

#include "qfx/export_check.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tv::ui {

class ExportConfirmationView : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 440;

    explicit ExportConfirmationView(qfx::ExportCheck check, QWidget *parent = nullptr);

    const qfx::ExportCheck &check() const { return check_; }
    bool acknowledged() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void updateConfirmButton();
    void applyColours();
    void fitHeight();

    qfx::ExportCheck check_;
    qfx::ExportConfirmation::VerdictLine verdict_;
    QList<QLabel *> rowLabels_;
    QLabel *verdictIcon_ = nullptr;
    QLabel *verdictText_ = nullptr;
    QCheckBox *acknowledgement_ = nullptr;
    QLabel *acknowledgementText_ = nullptr;
    QPushButton *confirmButton_ = nullptr;
};

} // namespace tv::ui
