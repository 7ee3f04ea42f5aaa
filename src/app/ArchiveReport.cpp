#include "app/ArchiveReport.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace kv4100 {
namespace {

QString Date(const QLocale& locale, QDate date) {
    return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QStringLiteral("–");
}

QString Cell(const QString& text, bool number) {
    return (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
           text.toHtmlEscaped() + QStringLiteral("</td>");
}

}  // namespace

QString ArchiveReportHtml(const ArchiveReportData& data, const QLocale& locale) {
    int total = 0;
    int left = 0;
    int right = 0;
    for (const ArchivedDay& day : data.days) {
        total += day.castrations;
        left += day.left;
        right += day.right;
    }
    QString html;
    html.reserve(int(data.days.size()) * 160 + 1024);
    html +=
        QStringLiteral("<html><body><h2>Nachweis der Kastrationen</h2><table cellpadding=\"2\">");
    const auto headLine = [&](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><td>") + name.toHtmlEscaped() + QStringLiteral("</td><td><b>") +
                value.toHtmlEscaped() + QStringLiteral("</b></td></tr>");
    };
    headLine(QStringLiteral("Geräte Seriennummer:"), data.serial);
    headLine(QStringLiteral("Zeitraum:"),
             Date(locale, data.from) + QStringLiteral(" bis ") + Date(locale, data.to));
    headLine(QStringLiteral("Erstellt am:"), Date(locale, data.created));
    headLine(QStringLiteral("Erste Aufzeichnung im Archiv:"), Date(locale, data.firstRecord));
    headLine(QStringLiteral("Letzte Aufzeichnung im Archiv:"), Date(locale, data.lastRecord));
    html += QStringLiteral(
        "</table><p></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
        "<thead><tr><th align=\"left\">Datum</th><th align=\"right\">Kastrationen</th>"
        "<th align=\"right\">davon links</th><th align=\"right\">davon rechts</th></tr></thead>");
    for (const ArchivedDay& day : data.days) {
        html += QStringLiteral("<tr>") + Cell(Date(locale, day.date), false) +
                Cell(locale.toString(day.castrations), true) +
                Cell(locale.toString(day.left), true) + Cell(locale.toString(day.right), true) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("<tr><td><b>Summe</b></td>") +
            QStringLiteral("<td align=\"right\"><b>%1</b></td>").arg(locale.toString(total)) +
            Cell(locale.toString(left), true) + Cell(locale.toString(right), true) +
            QStringLiteral("</tr></table></body></html>");
    return html;
}

bool WriteArchiveReportPdf(const QString& path, const ArchiveReportData& data,
                           const QLocale& locale) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Nachweis der Kastrationen ") + data.serial);
    writer.setCreator(QStringLiteral("Kestrivon4100 Servicewerkzeug"));
    QTextDocument document;
    document.setHtml(ArchiveReportHtml(data, locale));
    // An unpaginated document is laid out on the writer's pages with a page number under each.
    document.print(&writer);
    file.close();
    return file.error() == QFileDevice::NoError;
}

}  // namespace kv4100
