// The one conversion between the core's texts (UTF-8 in std::string) and Qt's QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tv::ui {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toStdString(const QString &text) { return text.toStdString(); }

} // namespace tv::ui
