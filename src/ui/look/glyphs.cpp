/*
 * Draws the button symbols as vector strokes and wraps them as icons. glyphIcon hands a small
 * drawing function to drawnIcon, which calls it with a square box whenever the icon is painted.
 */
#include "ui/look/glyphs.h"

#include "ui/look/icons.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace tv::ui {

namespace {

// All lengths are fractions of the box width, so the box must be square. The stroke is a tenth of
// the side but at least 1.25: 3.2 at 32 px, while a side under 12.5 px gets the minimum.
void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &colour) {
    const qreal s = box.width();
    const qreal stroke = std::max(1.25, s * 0.1);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF o = box.topLeft();
    // Maps 0 to 1 across the box, y downwards: at(0.5, 0.25) in a 16 px box is 8 right and 4 down
    // from its corner.
    const auto at = [&](qreal x, qreal y) { return o + QPointF(s * x, s * y); };
    switch (glyph) {
    case Glyph::plus:
        painter.drawLine(at(0.5, 0.22), at(0.5, 0.78));
        painter.drawLine(at(0.22, 0.5), at(0.78, 0.5));
        break;
    case Glyph::minus: painter.drawLine(at(0.22, 0.5), at(0.78, 0.5)); break;
    case Glyph::arrowUp:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawPolyline(QPolygonF{at(0.26, 0.44), at(0.5, 0.2), at(0.74, 0.44)});
        break;
    case Glyph::arrowDown:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawPolyline(QPolygonF{at(0.26, 0.56), at(0.5, 0.8), at(0.74, 0.56)});
        break;
    case Glyph::minusCircle: {
        // Half the stroke is added because a pen is centred on its path; the ring's outer edge
        // then keeps the 6 % margin.
        const qreal inset = s * 0.06 + stroke / 2;
        painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        painter.drawLine(at(0.3, 0.5), at(0.7, 0.5));
        break;
    }
    }
}

} // namespace

QIcon glyphIcon(Glyph glyph, const QWidget *widget) {
    // The colour is read now and the widget is not kept, so a later palette change needs a new
    // icon.
    return drawnIcon([glyph](QPainter &painter, const QRectF &box,
                             const QColor &colour) { drawGlyph(painter, glyph, box, colour); },
                     widget->palette().color(QPalette::ButtonText), 0.35);
}

} // namespace tv::ui
