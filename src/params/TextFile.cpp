#include "params/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace kv4100 {

QByteArray JoinTextLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QString CannotReadMessage(const QString& path) {
    return QCoreApplication::translate("TextFile", "Datei kann nicht gelesen werden: %1")
        .arg(QDir::toNativeSeparators(path));
}

QString CannotWriteMessage(const QString& path) {
    return QCoreApplication::translate("TextFile", "Datei kann nicht geschrieben werden: %1")
        .arg(QDir::toNativeSeparators(path));
}

bool SaveTextFile(const QString& path, const QStringList& lines, QString* error) {
    return SaveFileBytes(path, JoinTextLines(lines), error);
}

bool SaveFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // In a folder where files may be changed but not created there is no room for the temporary
    // file; the file is then written in place, and a failed write leaves it cut short.
    file.setDirectWriteFallback(true);
    // Small files sit in the write buffer until commit(), whose own flush does not report a
    // short write (disk full, size limit) and would put the cut file in place of the old one.
    // Flushing first catches that; without commit() the temporary file is discarded.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.flush() && file.commit();
    if (!written && error) {
        *error = CannotWriteMessage(path);
    }
    return written;
}

std::optional<QString> ReadTextFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = CannotReadMessage(path);
        }
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) {
            *error = CannotReadMessage(path);
        }
        return std::nullopt;
    }
    // Keep a byte-order mark: a data line that starts with one is not a data line.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decode(bytes));
}

QStringList SplitTextLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype p = 0;
    while (p < text.size()) {
        const QChar c = text[p];
        if (c != u'\r' && c != u'\n') {
            ++p;
            continue;
        }
        lines.append(text.mid(start, p - start));
        p += (c == u'\r' && p + 1 < text.size() && text[p + 1] == u'\n') ? 2 : 1;
        start = p;
    }
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    return lines;
}

}  // namespace kv4100
