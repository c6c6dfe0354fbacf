#include "app/launch_argument.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace tv::app {

namespace {
std::filesystem::path localPath(const QString &name) {
    const QByteArray bytes = QFile::encodeName(name);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// "file:/x", "file:///x" and "scheme://…" are URLs; "report:2024.csv" or "#3.csv" are file names.
bool isUrl(const QString &argument) {
    static const QRegularExpression url(QStringLiteral("^(?:file:|[A-Za-z][A-Za-z0-9+.-]*://)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return url.match(argument).hasMatch();
}
} // namespace

std::filesystem::path fileFromLaunchArgument(const QString &argument) {
    if (!isUrl(argument)) return localPath(argument);
    QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return {};
    // A file on another machine ("file://server/x") is not a path here; "localhost" is this one.
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) url.setHost(QString());
    if (!url.host().isEmpty()) return {};
    return localPath(url.toLocalFile());
}

} // namespace tv::app
