#pragma once

#include <QString>

namespace kv4100 {

inline constexpr char VersionNumber[] = "1.0.20612";

// The window's full caption: the form's title, then "  V", the version and the word width. The
// single-instance guard is named after it, so it must not change within a version.
inline QString VersionCaption(const QString& formTitle) {
    return formTitle + QStringLiteral("  V") + QLatin1String(VersionNumber) + QStringLiteral("-64");
}

}  // namespace kv4100
