/*
 * Derives the app's colours and fonts from the palette or base font the caller passes in, and
 * keeps no state. The red, orange, green and blue go through one light-or-dark test of the window
 * colour, so a result fits only the palette it was computed from and has to be fetched again when
 * that palette changes. The font steps multiply the size of the base they get, so they are meant
 * for an unscaled font: scaling a result again compounds the factor.
 */
#include "ui/look/app_colours.h"

#include <QWidget>

#include <algorithm>

namespace tv::ui {

namespace {

QColor shade(const QPalette &palette, QRgb onLight, QRgb onDark) {
    return QColor(isDarkPalette(palette) ? onDark : onLight);
}

// A font given in pixels has no point size (-1), so the pixel size is scaled instead.
QFont scaled(QFont font, qreal factor) {
    // A 10 pt base at 0.85 becomes 8.5 pt, fractions kept; a 13 px base becomes 11 px, rounded and
    // held at 1 or more because a pixel size must be positive.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    }
    return font;
}

} // namespace

QPalette pictureDarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(58, 58, 62));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(64, 128, 220));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours have to come after the general ones or they would be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    // Disabled menu entries are etched in the light colour: none on a dark window.
    dark.setColor(QPalette::Disabled, QPalette::Light, QColor(45, 45, 48));
    return dark;
}

// Lightness runs from 0 to 255 and exactly 128 counts as light. The window (45, 45, 48) above has
// about 46, so it is dark.
bool isDarkPalette(const QPalette &palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor appRed(const QPalette &palette) { return shade(palette, 0xC62828, 0xEF5350); }
QColor appOrange(const QPalette &palette) { return shade(palette, 0xE65100, 0xFFA726); }
QColor appGreen(const QPalette &palette) { return shade(palette, 0x2E7D32, 0x66BB6A); }
QColor appBlue(const QPalette &palette) { return shade(palette, 0x1565C0, 0x64B5F6); }

QColor secondaryText(const QPalette &palette) {
    const QColor placeholder = palette.color(QPalette::PlaceholderText);
    // The comparison includes alpha: a placeholder that is the text colour at half opacity still
    // counts as distinct and is used.
    if (placeholder != palette.color(QPalette::Text)) return placeholder;
    return palette.color(QPalette::Disabled, QPalette::Text);
}

QColor severityColour(flow::ExportConfirmation::VerdictSeverity severity, const QPalette &palette) {
    using flow::ExportConfirmation::VerdictSeverity;
    switch (severity) {
    case VerdictSeverity::good: return appGreen(palette);
    case VerdictSeverity::caution: return appOrange(palette);
    case VerdictSeverity::danger: return appRed(palette);
    }
    // Reached only by a value outside the enumerators, which is shown as caution rather than as
    // good.
    return appOrange(palette);
}

QFont captionFont(const QFont &base) { return scaled(base, 0.85); }
QFont calloutFont(const QFont &base) { return scaled(base, 0.92); }

QFont subheadlineFont(const QFont &base) {
    QFont font = calloutFont(base);
    font.setWeight(QFont::DemiBold);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    // The inactive group is set too, so the colour stays when the window loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

QFont headlineFont(const QFont &base) {
    QFont font = scaled(base, 1.1);
    font.setBold(true);
    return font;
}

} // namespace tv::ui
