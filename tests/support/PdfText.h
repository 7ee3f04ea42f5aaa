#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace kv4100::test {

// Reports are read back with poppler's pdftotext. The Linux build's packages bring it; on
// Windows it is seldom installed, and the Linux one does not start from a program under wine.
inline constexpr char NoPdfText[] = "poppler's pdftotext, which reads the report back, is missing";

// Whether a PDF's text can be read here. Only on Windows may pdftotext be missing: on Linux a
// test that reads without it fails.
inline bool PdfTextReadable() {
#ifdef Q_OS_WIN
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
#else
    return true;
#endif
}

// A report a test wrote, kept for a look at it where KV4100_KEEP_REPORT names a file.
inline void KeepReport(const QString& pdf) {
    if (qEnvironmentVariableIsSet("KV4100_KEEP_REPORT")) {
        QFile::copy(pdf, qEnvironmentVariable("KV4100_KEEP_REPORT"));
    }
}

// The text of a PDF laid out as on its pages, the pages separated by form feeds.
inline QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000)) << "pdftotext did not run";
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace kv4100::test
