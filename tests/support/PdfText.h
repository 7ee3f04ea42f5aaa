#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace kv4100 {

// The text of a PDF as poppler's pdftotext lays it out, pages parted by form feeds.
inline QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace kv4100
