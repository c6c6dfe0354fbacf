// What the windows remember between runs and share with each other: the recent files, the size
// and place of a window, where its splitters were left. An INI file in the user's XDG config
// folder (Colvaro/Colvaro.ini); every window reads it when it needs a value, so a change one
// window makes is what the next one finds.
#pragma once

#include <QSettings>
#include <QString>

namespace tv::ui {

class WindowSettings : public QSettings {
public:
    WindowSettings() : QSettings(QSettings::IniFormat, QSettings::UserScope, organization(), application()) {}

    static QString organization() { return QStringLiteral("Colvaro"); }
    static QString application() { return QStringLiteral("Colvaro"); }
};

} // namespace tv::ui
