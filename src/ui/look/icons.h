// The small status symbols the screens show: a filled circle with a check mark, an empty circle,
// a filled warning triangle, a circled question mark.
//
// They are drawn here with QPainter, so they appear on a bare system without an icon theme and
// always in the colour asked for: on these screens the colour carries the meaning (green for a
// confirmed account, red or orange for a warning). Only when the caller asks for no particular
// colour does the desktop's icon theme get the first say, through the freedesktop names below.
//
//   Symbol               freedesktop theme names, first found wins
//   checkmarkCircleFill  "emblem-ok", "object-select"
//   circle               (none: drawn always)
//   warningTriangleFill  "dialog-warning"
//   questionCircle       "dialog-question", "help-about"
#pragma once

#include "flow/export_check.h"

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QStringList>

#include <functional>

class QPainter;

namespace tv::ui {

// An icon drawn afresh for every size asked instead of scaling one bitmap: `draw` paints into the
// square `box` (antialiased, the painter's state restored afterwards) in `colour`, which is
// faded to `disabledOpacity` for the disabled look.
using DrawIcon = std::function<void(QPainter &painter, const QRectF &box, const QColor &colour)>;
QIcon drawnIcon(DrawIcon draw, const QColor &colour, qreal disabledOpacity);

enum class Symbol { checkmarkCircleFill, circle, warningTriangleFill, questionCircle };

// The theme names tried for a symbol when no colour is asked for, in order of preference.
QStringList freedesktopNames(Symbol symbol);

// The symbol drawn in `colour` at any size (crisp at 16, 22, 32 and 48 px and on high-density
// screens). With an invalid colour, the theme's icon of the same meaning when there is one,
// otherwise the symbol drawn in the palette's text colour.
QIcon symbolIcon(Symbol symbol, const QColor &colour);

// The symbol of an export verdict, in the app's colour for its severity on `palette`.
Symbol symbolFor(flow::ExportConfirmation::VerdictSymbol symbol);
QIcon symbolIcon(flow::ExportConfirmation::VerdictSymbol symbol,
                 flow::ExportConfirmation::VerdictSeverity severity,
                 const QPalette &palette = QGuiApplication::palette());

} // namespace tv::ui
