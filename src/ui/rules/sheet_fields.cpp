/*
 * Makes the sheet's small controls, each with its accessible name taken from the text it shows as
 * tooltip or placeholder, and refreshes a field from stored text.
 */
#include "ui/rules/sheet_fields.h"

#include "ui/support/qt_text.h"

#include <QLineEdit>
#include <QToolButton>

namespace tv::ui {

QToolButton *iconButton(const QString &objectName, const QString &toolTip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIconSize(QSize(16, 16));
    return button;
}

QLineEdit *textField(const QString &objectName, const QString &placeholder, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

void showText(QLineEdit *field, const std::string &text) {
    if (field->isModified()) return;
    const QString shown = toQString(text);
    // Equal text is skipped because setText moves the cursor to the end and drops the undo
    // history.
    if (field->text() != shown) field->setText(shown);
}

} // namespace tv::ui
