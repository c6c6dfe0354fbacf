/*
 * Each call opens its own WindowSettings and reads or rewrites the whole list under one key, so
 * nothing is cached between calls.
 */
#include "ui/support/recent_files.h"

#include "ui/support/window_settings.h"

namespace tv::ui {

namespace {
const QString key = QStringLiteral("recentFiles");
}

QStringList recentFiles() {
    QStringList files = WindowSettings().value(key).toStringList();
    files.removeAll(QString());
    if (files.size() > recentFilesKept) files.resize(recentFilesKept);
    return files;
}

void rememberRecentFile(const std::filesystem::path &file) {
    // One entry per file, however it was named when opened.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) absolute = file;
    // Normalising works on the text alone: /a/b/../x.csv becomes /a/x.csv, while a link and its
    // target stay two entries.
    const QString path = QString::fromStdString(absolute.lexically_normal().string());
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    // Ten kept entries and a new one make eleven; the oldest drops off.
    if (files.size() > recentFilesKept) files.resize(recentFilesKept);
    WindowSettings().setValue(key, files);
}

void clearRecentFiles() { WindowSettings().remove(key); }

} // namespace tv::ui
