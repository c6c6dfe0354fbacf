// The Exclude cell of the mapped preview is a switch: a check box drawn with the style's own
// check-box primitive, in the middle of the cell, where the whole cell answers a click (or Space)
// by asking the model for the other state. The other cells are drawn as usual.
#pragma once

#include <QStyledItemDelegate>

namespace tv::ui {

class ExcludeSwitchDelegate : public QStyledItemDelegate {
public:
    explicit ExcludeSwitchDelegate(int column, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The palette the box is drawn with on a cell of this background. A style may draw the box in
    // the palette's base colour and outline it in a shade of the window colour; on a dark palette
    // both nearly equal the rows' own colours and the box disappears, so it gets a lighter face
    // and a clearer outline there.
    static QPalette boxPalette(const QPalette &palette, const QColor &background);

private:
    int column_;
};

} // namespace tv::ui
