// The parts the rename rules sheet and its condition rows are built of: a small symbol button and a
// text field named by its placeholder.
#pragma once

#include <QString>

#include <string>

class QLineEdit;
class QToolButton;
class QWidget;

namespace tv::ui {

QToolButton *iconButton(const QString &objectName, const QString &toolTip, QWidget *parent);
QLineEdit *textField(const QString &objectName, const QString &placeholder, QWidget *parent);
// Shows the stored text unless the user has typed into the field and it is not written yet.
void showText(QLineEdit *field, const std::string &text);

} // namespace tv::ui
