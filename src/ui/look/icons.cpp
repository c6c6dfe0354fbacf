/*
 * Paints the status symbols and supplies the icon engine behind every icon made by drawnIcon. A
 * symbol request with a valid colour goes straight to the engine; one without tries the desktop
 * theme first and falls back to drawing. The engine holds the drawing function, colour and
 * disabled opacity, and runs the function for each paint or pixmap request, so nothing is scaled
 * from a bitmap. Verdicts take the same path after being mapped to a symbol and a severity colour.
 */
#include "ui/look/icons.h"

#include "ui/look/app_colours.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>

namespace tv::ui {

namespace {

using flow::ExportConfirmation::VerdictSeverity;
using flow::ExportConfirmation::VerdictSymbol;

// The sizes a caller may pick from; any other size is drawn just as well.
const QList<QSize> kSizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};

// The marks inside the filled shapes are cut-outs, so they read on any background colour.
const QColor kMarkColour(Qt::white);

void drawCheckmarkCircleFill(QPainter &painter, const QRectF &box, const QColor &colour) {
    const qreal s = box.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));

    // The tick is painted over the disc, so the disc has to come first. Its width is a tenth of
    // the side, with 1.5 as the floor for sides under 15 px.
    QPen pen(kMarkColour, std::max(1.5, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF o = box.topLeft();
    const QPolygonF tick = {o + QPointF(s * 0.29, s * 0.52), o + QPointF(s * 0.44, s * 0.67),
                            o + QPointF(s * 0.72, s * 0.37)};
    painter.drawPolyline(tick);
}

qreal ringWidth(qreal s) { return std::max(1.25, s * 0.085); }

void drawCircle(QPainter &painter, const QRectF &box, const QColor &colour) {
    const qreal width = ringWidth(box.width());
    // The pen is centred on the ellipse, so half its width is added to the 4 % margin. The ring's
    // outer edge then matches the edge of the filled check mark disc, and the two symbols look
    // equally large in a list.
    const qreal inset = box.width() * 0.04 + width / 2;
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
}

void drawWarningTriangleFill(QPainter &painter, const QRectF &box, const QColor &colour) {
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    // A pen of the fill colour with round joins rounds the triangle's corners.
    const qreal corner = std::max(1.0, s * 0.1);
    const QPolygonF triangle = {o + QPointF(s * 0.5, s * 0.1), o + QPointF(s * 0.94, s * 0.86),
                                o + QPointF(s * 0.06, s * 0.86)};
    // The outline reaches half a pen beyond the corner points, which is why they stay clear of the
    // box edge: at 32 px the base lies at 27.5 and the 3.2 px pen extends it to about 29.1.
    painter.setPen(QPen(colour, corner, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    painter.drawPolygon(triangle);

    const qreal stroke = std::max(1.5, s * 0.1);
    painter.setPen(QPen(kMarkColour, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(o + QPointF(s * 0.5, s * 0.38), o + QPointF(s * 0.5, s * 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkColour);
    // The dot's radius is 0.6 of the stroke, so it is slightly wider than the bar above it: 3.84
    // against 3.2 at 32 px.
    painter.drawEllipse(o + QPointF(s * 0.5, s * 0.75), stroke * 0.6, stroke * 0.6);
}

void drawQuestionCircle(QPainter &painter, const QRectF &box, const QColor &colour) {
    drawCircle(painter, box, colour);
    QFont font;
    font.setBold(true);
    // Sized in pixels from the box, not in points, so the mark grows with the ring whatever the
    // screen's resolution: a 32 px box gives 20 px.
    font.setPixelSize(std::max(7, qRound(box.width() * 0.62)));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

void drawSymbol(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour) {
    switch (symbol) {
    case Symbol::checkmarkCircleFill: drawCheckmarkCircleFill(painter, box, colour); return;
    case Symbol::circle: drawCircle(painter, box, colour); return;
    case Symbol::warningTriangleFill: drawWarningTriangleFill(painter, box, colour); return;
    case Symbol::questionCircle: drawQuestionCircle(painter, box, colour); return;
    }
}

// Adapts a drawing function to QIcon. It only reads its members after construction, so painting
// the same icon in several places or sizes is independent.
class DrawnIconEngine final : public QIconEngine {
  public:
    DrawnIconEngine(DrawIcon draw, QColor colour, qreal disabledOpacity)
        : draw_(std::move(draw)), colour_(colour), disabledOpacity_(disabledOpacity) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        // The symbol is drawn in the largest centred square: a 32 by 16 rectangle gives a 16 px
        // box starting at x = 8. The centre is taken from a QRectF because QRect's is rounded to
        // whole pixels.
        const qreal side = std::min(rect.width(), rect.height());
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(rect).center());
        QColor colour = colour_;
        // Multiplied, so a colour that is already translucent fades further: 0.5 at an opacity of
        // 0.4 becomes 0.2. The other modes, and on or off, look the same.
        if (mode == QIcon::Disabled) colour.setAlphaF(colour.alphaF() * disabledOpacity_);
        // The painter belongs to the caller, and the drawing functions change its pen, brush and
        // font without putting them back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        draw_(*painter, box, colour);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, so it has to be cleared before a symbol that
        // covers only part of it is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The requested size is returned unchanged, so an icon is not limited to the listed sizes.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return kSizes; }

    // QIcon asks for a clone when a shared icon has to be detached; the caller owns the result.
    QIconEngine *clone() const override { return new DrawnIconEngine(draw_, colour_, disabledOpacity_); }

    QString key() const override { return QStringLiteral("tv-drawn"); }

  private:
    DrawIcon draw_;
    QColor colour_;
    qreal disabledOpacity_;
};

QIcon drawnSymbol(Symbol symbol, const QColor &colour) {
    return drawnIcon([symbol](QPainter &painter, const QRectF &box,
                              const QColor &shade) { drawSymbol(painter, symbol, box, shade); },
                     colour, 0.4);
}

} // namespace

QIcon drawnIcon(DrawIcon draw, const QColor &colour, qreal disabledOpacity) {
    // The QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(std::move(draw), colour, disabledOpacity));
}

QStringList freedesktopNames(Symbol symbol) {
    switch (symbol) {
    case Symbol::checkmarkCircleFill:
        return {QStringLiteral("emblem-ok"), QStringLiteral("object-select")};
    // With no names the theme loop in symbolIcon does nothing, and the circle is drawn.
    case Symbol::circle: return {};
    case Symbol::warningTriangleFill: return {QStringLiteral("dialog-warning")};
    case Symbol::questionCircle:
        return {QStringLiteral("dialog-question"), QStringLiteral("help-about")};
    }
    return {};
}

QIcon symbolIcon(Symbol symbol, const QColor &colour) {
    // This must come before the theme lookup: a theme icon brings its own colours and would lose
    // the one asked for.
    if (colour.isValid()) return drawnSymbol(symbol, colour);
    for (const QString &name : freedesktopNames(symbol)) {
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    return drawnSymbol(symbol, QGuiApplication::palette().color(QPalette::WindowText));
}

Symbol symbolFor(VerdictSymbol symbol) {
    switch (symbol) {
    case VerdictSymbol::checkmark: return Symbol::checkmarkCircleFill;
    case VerdictSymbol::warning: return Symbol::warningTriangleFill;
    case VerdictSymbol::question: return Symbol::questionCircle;
    }
    return Symbol::questionCircle;
}

QIcon symbolIcon(VerdictSymbol symbol, VerdictSeverity severity, const QPalette &palette) {
    // severityColour returns a valid colour for every severity, so a verdict icon is drawn and
    // never taken from the theme.
    return symbolIcon(symbolFor(symbol), severityColour(severity, palette));
}

} // namespace tv::ui
