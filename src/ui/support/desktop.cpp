#include "ui/support/desktop.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>

namespace tv::ui {

namespace {

// The file manager answers at once or not at all; a longer wait would only freeze the window.
constexpr int kFileManagerTimeoutMs = 1500;

QUrl fileUrl(const std::filesystem::path &path) {
    return QUrl::fromLocalFile(QFile::decodeName(path.native().c_str()));
}

bool showItemsOverDBus(const QStringList &items) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << items << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool revealItemsInFileManager(const std::vector<std::filesystem::path> &files) {
    QStringList items;
    for (const auto &file : files) items << fileUrl(file).toString(QUrl::FullyEncoded);
    return !items.isEmpty() && showItemsOverDBus(items);
}

void revealInFileManager(const std::filesystem::path &file) {
    if (showItemsOverDBus({fileUrl(file).toString(QUrl::FullyEncoded)})) return;
    QDesktopServices::openUrl(fileUrl(file.parent_path()));
}

bool openInDefaultApplication(const std::filesystem::path &file) {
    return QDesktopServices::openUrl(fileUrl(file));
}

bool openWebAddress(const QUrl &address) { return QDesktopServices::openUrl(address); }

void copyTextToClipboard(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Clearing first drops every other format a previous owner put there (a rich-text or URL
    // form), so pasting anywhere gives exactly this text.
    clipboard->clear();
    clipboard->setText(text);
}

bool QtDesktopServices::openInRegisteredApplication(const std::filesystem::path &file) {
    return openInDefaultApplication(file);
}

} // namespace tv::ui
