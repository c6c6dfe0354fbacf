// What the window asks of the desktop: the file manager, the registered applications, the browser
// and the clipboard. File names travel only as URLs or D-Bus arguments, never through a shell.
#pragma once

#include "flow/services.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <vector>

namespace tv::ui {

// Shows the file selected in the file manager; when no file manager answers over D-Bus, opens the
// folder holding it instead.
void revealInFileManager(const std::filesystem::path &file);
// Shows the files selected together in the file manager (they share a folder); false when no file
// manager answers over D-Bus (nothing is opened then).
bool revealItemsInFileManager(const std::vector<std::filesystem::path> &files);
bool openInDefaultApplication(const std::filesystem::path &file);
bool openWebAddress(const QUrl &address);
void copyTextToClipboard(const QString &text);

class QtDesktopServices : public flow::DesktopServices {
public:
    bool openInRegisteredApplication(const std::filesystem::path &file) override;
};

} // namespace tv::ui
