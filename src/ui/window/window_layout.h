// How the window divides its height and what it remembers of its layout. The Convert tab's grid
// takes only the height its rows need, up to a share of the split (half, or the share the user
// last dragged it to), and the preview the rest. The window's geometry, the sidebar's width and
// the splitters' shares are kept in the window settings, shared by the windows.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace tv::ui {

// Panes are never lower than this.
constexpr int smallestPane = 120;
constexpr double defaultGridShare = 0.5;

// The grid's height in a split of `splitHeight` whose rows need `rowsHeight`: at most `share` of
// the split, never below the smallest pane, and always leaving the preview a smallest pane.
int gridPaneHeight(int rowsHeight, int splitHeight, double share);

struct RememberedLayout {
    QByteArray geometry;
    std::optional<int> sidebarWidth;
    std::optional<double> gridShare;      // of the Convert tab's split
    QList<double> mappingShares;          // of the Mapping tab's three panes
};

RememberedLayout rememberedLayout();
void rememberGeometry(const QByteArray &geometry);
void rememberSidebarWidth(int width);
void rememberGridShare(double share);
void rememberMappingShares(const QList<int> &sizes);

// Sizes for a split of `total` from remembered shares; nothing when they do not fit its panes.
std::optional<QList<int>> sizesFromShares(const QList<double> &shares, int total);

} // namespace tv::ui
