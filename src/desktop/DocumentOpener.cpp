/*
 * Opens a file or file URL with the desktop's registered program. ShellOpenDocument lets
 * PrepareShellOpen find the working folder and add quotes. Windows receives that finished request;
 * elsewhere it only serves to refuse an empty path, and the path itself goes to Qt unquoted.
 */
#include "desktop/DocumentOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace kv4100 {

namespace {

bool IsSeparator(QChar c) {
    // The colon counts too, so that D:x.htm is split after its drive.
    return c == u'\\' || c == u'/' || c == u':';
}

bool StartsWithFileScheme(const QString& text) {
    return text.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive);
}

#ifdef Q_OS_WIN
bool HandToShell(const ShellOpenRequest& request) {
    // Both strings need names of their own: the call below gets bare pointers into them.
    const std::wstring file = request.file.toStdWString();
    const std::wstring directory = request.workingDirectory.toStdWString();
    const HINSTANCE result =
        ShellExecuteW(nullptr, nullptr, file.c_str(), nullptr, directory.c_str(), SW_SHOWNORMAL);
    // Values up to 32 are the shell's error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
#else
bool HandToShell(const QString& path) {
    // Other desktops take a URL; the quotes of the Windows shell would only get in the way.
    if (StartsWithFileScheme(path)) {
        return QDesktopServices::openUrl(QUrl(path, QUrl::TolerantMode));
    }
    // A file URL has no current folder to refer to, so a relative path is made absolute first.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
#endif

}  // namespace

QString DirectoryPartOf(const QString& path) {
    qsizetype last = path.size() - 1;
    while (last >= 0 && !IsSeparator(path.at(last))) {
        --last;
    }
    if (last < 0) {
        return {};
    }
    // A slash right after a drive colon or another separator is the root and stays.
    const bool isSlash = path.at(last) != u':';
    // In C:\Daten\x.htm the last separator is at 8 and follows a letter, so left(8) drops it. In
    // C:\x.htm it is at 2, right after the colon, and left(3) below keeps it.
    if (isSlash && last > 0 && !IsSeparator(path.at(last - 1))) {
        return path.left(last);
    }
    return path.left(last + 1);
}

QString QuoteForShell(const QString& text) {
    if (text.contains(u' ') && StartsWithFileScheme(text)) {
        return u'"' + text + u'"';
    }
    return text;
}

std::optional<ShellOpenRequest> PrepareShellOpen(const QString& path,
                                                 const DirectoryExists& directoryExists) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QString directory = DirectoryPartOf(path);
    // The folder equals the path for a bare root such as C:\, which leaves no document to open
    // inside it.
    if (directory == path || (!directory.isEmpty() && !directoryExists(directory))) {
        directory.clear();
    }
    // Quotes are added last, because the folder check above needs the bare name.
    return ShellOpenRequest{QuoteForShell(path), QuoteForShell(directory)};
}

bool ShellOpenDocument(const QString& path) {
    const auto request = PrepareShellOpen(
        path, [](const QString& directory) { return QFileInfo(directory).isDir(); });
    if (!request) {
        return false;
    }
#ifdef Q_OS_WIN
    return HandToShell(*request);
#else
    return HandToShell(path);
#endif
}

}  // namespace kv4100
