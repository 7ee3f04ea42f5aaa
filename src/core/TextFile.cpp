#include "core/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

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

namespace {

bool IsNoFile(const QFileInfo& target) {
    return target.exists() && !target.isFile() && !target.isDir();
}

bool WriteDirectly(const QString& path, const QByteArray& bytes) {
    QFile device(path);
    return device.open(QIODevice::WriteOnly) && device.write(bytes) == bytes.size() &&
           device.flush();
}

}  // namespace

bool CanSaveTextFile(const QString& path) {
    const QFileInfo target(path);
    if (target.isDir()) {
        return false;
    }
    if (IsNoFile(target)) {
        // Opening a pipe for writing waits for its reader; its permission has to do.
        return target.isWritable();
    }
    if (target.exists()) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    QTemporaryFile probe(QDir(target.absolutePath()).filePath(QStringLiteral(".kv4100-XXXXXX")));
    return probe.open();
}

bool SaveTextFile(const QString& path, const QStringList& lines, QString* error) {
    return SaveFileBytes(path, JoinTextLines(lines), error);
}

bool SaveFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    if (IsNoFile(QFileInfo(path))) {
        // Put in place of a device, the temporary file would replace the device itself.
        const bool written = WriteDirectly(path, bytes);
        if (!written && error) {
            *error = CannotWriteMessage(path);
        }
        return written;
    }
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
