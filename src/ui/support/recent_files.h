// The files opened last, newest first, at most ten, kept in the window settings so that every
// window's File > Open Recent shows the same list.
#pragma once

#include <QStringList>

#include <filesystem>

namespace tv::ui {

constexpr int recentFilesKept = 10;

QStringList recentFiles();
// Puts the file first; an entry for the same file further down goes.
void rememberRecentFile(const std::filesystem::path &file);
void clearRecentFiles();

} // namespace tv::ui
