// The app's few fixed colours and font steps, chosen once so every screen says "warning" or
// "dimmed" the same way. The reds, oranges and greens come in two shades: the deep one reads on a
// light window, the light one on a dark window; the palette passed in decides which.
#pragma once

#include "flow/export_check.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace tv::ui {

// A dark palette: the window colour is darker than mid-grey.
bool isDarkPalette(const QPalette &palette);
// The dark palette the window's pictures are taken with (under the Fusion style), so that its red,
// orange and secondary texts are seen to read on dark too.
QPalette pictureDarkPalette();

QColor appRed(const QPalette &palette);    // #C62828, #EF5350 on dark
QColor appOrange(const QPalette &palette); // #E65100, #FFA726 on dark
QColor appGreen(const QPalette &palette);  // #2E7D32, #66BB6A on dark
// Rows exported before: done already, neither a warning nor dimmed.
QColor appBlue(const QPalette &palette);   // #1565C0, #64B5F6 on dark

// Dimmed text (labels beside values, hints): the palette's placeholder colour, or its disabled
// text colour where the style gives placeholders the plain text colour.
QColor secondaryText(const QPalette &palette);

// green for good, orange for caution, red for danger.
QColor severityColour(flow::ExportConfirmation::VerdictSeverity severity, const QPalette &palette);

// The widget's text (labels, fields and buttons) in this colour while active or inactive; a
// disabled widget keeps the style's dimmed text.
void setTextColour(QWidget *widget, const QColor &colour);

QFont captionFont(const QFont &base);  // 85 %
QFont calloutFont(const QFont &base);  // 92 %
QFont subheadlineFont(const QFont &base); // demibold, 92 %
QFont headlineFont(const QFont &base); // bold, 110 %

} // namespace tv::ui
