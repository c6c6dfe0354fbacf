// What a user does to a widget, for the widget tests: pick an item, click, type.
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tv::ui::testing {

// A user's choice in a picker: the shown item moves, then the picker reports the activation.
inline void choose(QComboBox *combo, const QString &item) {
    ASSERT_NE(nullptr, combo);
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A user's click, once the widget has been laid out as the user would see it.
inline void click(QWidget *button) {
    ASSERT_NE(nullptr, button);
    QCoreApplication::processEvents();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Typed over what the box holds. A tab would move the focus, so texts with tabs are pasted.
inline void typeInto(QLineEdit *field, const QString &text) {
    ASSERT_NE(nullptr, field);
    field->setFocus();
    field->selectAll();
    if (text.contains('\t'))
        field->insert(text);
    else
        QTest::keyClicks(field, text);
}

} // namespace tv::ui::testing
