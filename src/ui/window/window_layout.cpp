/*
 * Works out pane sizes and keeps the layout in the window settings. Splits are stored as shares of
 * their total, not as pixels, so they can be applied to a window of another size. Numbers read
 * back are checked and unusable ones left unset; the geometry passes through as raw bytes.
 */
#include "ui/window/window_layout.h"

#include "ui/support/window_settings.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tv::ui {

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
const QString sidebarKey = QStringLiteral("window/sidebarWidth");
const QString gridShareKey = QStringLiteral("window/gridShare");
const QString mappingKey = QStringLiteral("window/mappingShares");

bool usableShare(double share) { return std::isfinite(share) && share > 0.0 && share < 1.0; }
} // namespace

int gridPaneHeight(int rowsHeight, int splitHeight, double share) {
    if (!usableShare(share)) share = defaultGridShare;
    // In a split of 600 with share 0.5 the cap is 300, so rows needing 200 get 200 and rows
    // needing 900 get 300. In a split of 200 the cap would be 80; the outer max lifts it to 120,
    // because clamp needs its upper bound not below its lower one.
    const int most = std::max(smallestPane, std::min(int(splitHeight * share), splitHeight - smallestPane));
    return std::clamp(rowsHeight, smallestPane, most);
}

RememberedLayout rememberedLayout() {
    WindowSettings settings;
    RememberedLayout layout;
    layout.geometry = settings.value(geometryKey).toByteArray();
    bool ok = false;
    if (const int width = settings.value(sidebarKey).toInt(&ok); ok && width > 0) layout.sidebarWidth = width;
    if (const double share = settings.value(gridShareKey).toDouble(&ok); ok && usableShare(share))
        layout.gridShare = share;
    for (const QVariant &value : settings.value(mappingKey).toList()) {
        const double share = value.toDouble(&ok);
        // One bad share drops the whole list, which sizesFromShares then answers with nothing.
        if (!ok || !usableShare(share)) {
            layout.mappingShares.clear();
            break;
        }
        layout.mappingShares << share;
    }
    return layout;
}

void rememberGeometry(const QByteArray &geometry) { WindowSettings().setValue(geometryKey, geometry); }
void rememberSidebarWidth(int width) { WindowSettings().setValue(sidebarKey, width); }

void rememberGridShare(double share) {
    if (usableShare(share)) WindowSettings().setValue(gridShareKey, share);
}

void rememberMappingShares(const QList<int> &sizes) {
    double total = 0;
    for (const int size : sizes) total += size;
    // An empty list or all-zero sizes would divide by zero below, so the stored shares stay.
    if (total <= 0) return;
    QVariantList shares;
    for (const int size : sizes) shares << double(size) / total;
    WindowSettings().setValue(mappingKey, shares);
}

std::optional<QList<int>> sizesFromShares(const QList<double> &shares, int total) {
    if (shares.isEmpty() || total < smallestPane * int(shares.size())) return std::nullopt;
    QList<int> sizes;
    for (const double share : shares) sizes << std::max(smallestPane, int(std::lround(share * total)));
    return sizes;
}

} // namespace tv::ui
