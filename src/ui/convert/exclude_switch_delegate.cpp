/*
 * Draws one column of an item view as a centred check box and turns clicks and keys there into
 * requests to the model; cells of other columns go to the base class. Painting takes two passes:
 * the style draws the cell bare, then the box goes on top in a palette fitted to the cell's
 * background. No check state is kept here: painting and toggling both start from what the index
 * reports.
 */
#include "ui/convert/exclude_switch_delegate.h"

#include "ui/look/app_colours.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tv::ui {

namespace {

// Moves each channel the given share of the way: red 0.2 towards 0.8 at 0.75 gives 0.65. Alpha is
// not carried over, so the result is opaque.
QColor mixed(const QColor &from, const QColor &to, qreal share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

QRect indicatorRect(const QStyleOptionViewItem &cell, const QStyle *style, const QWidget *widget) {
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &cell, widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &cell, widget);
    QRect rect(0, 0, width, height);
    rect.moveCenter(cell.rect.center());
    return rect;
}

// A partly checked cell counts as off and becomes checked. The result is the model's own answer,
// so a refused change is reported as not handled.
bool toggle(QAbstractItemModel *model, const QModelIndex &index) {
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace

ExcludeSwitchDelegate::ExcludeSwitchDelegate(int column, QObject *parent)
    : QStyledItemDelegate(parent), column_(column) {}

QPalette ExcludeSwitchDelegate::boxPalette(const QPalette &palette, const QColor &background) {
    if (!isDarkPalette(palette)) return palette;
    QPalette box = palette;
    const QColor text = palette.color(QPalette::Text);
    // All three groups get the same colours, so the box keeps its face when the window loses
    // focus. With a background channel of 0.10 and text of 0.90, the face is 0.228 and the outline
    // base 0.70.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        box.setColor(group, QPalette::Base, mixed(background, text, 0.16));
        // Outlines are drawn in a darker shade of the window colour: a mid grey reads on the face
        // and on the row.
        box.setColor(group, QPalette::Window, mixed(background, text, 0.75));
        box.setColor(group, QPalette::Button, mixed(background, text, 0.16));
    }
    return box;
}

void ExcludeSwitchDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    if (index.column() != column_) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget != nullptr ? widget->style() : QApplication::style();

    // The cell's background and focus without the item view's own indicator.
    const bool checked = cell.checkState == Qt::Checked;
    // The text goes too, or it would be drawn beneath the centred box.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    // Then the box a check box of the window would show.
    QColor background = cell.backgroundBrush.style() != Qt::NoBrush ? cell.backgroundBrush.color()
                        : (cell.features & QStyleOptionViewItem::Alternate)
                            ? option.palette.color(QPalette::AlternateBase)
                            : option.palette.color(QPalette::Base);
    QStyleOptionButton box;
    box.QStyleOption::operator=(option);
    // The face is mixed from the colour this row really has: its own brush first, then the
    // alternate row colour, then the base.
    box.palette = boxPalette(option.palette, background);
    box.rect = indicatorRect(cell, style, widget);
    // Focus, hover and selection belong to the cell, which has already been drawn with them; the
    // enabled state stays.
    box.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Selected);
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool ExcludeSwitchDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) {
    if (index.column() != column_ || !(index.flags() & Qt::ItemIsUserCheckable) ||
        !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press only claims the event; the release does the toggling. A double click brings two
        // releases and so toggles twice, back to the start.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
               option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
        return toggle(model, index);
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Other keys stay unhandled, so the view can still use them, for moving between cells for
        // instance.
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        return toggle(model, index);
    }
    default: return false;
    }
}

} // namespace tv::ui
