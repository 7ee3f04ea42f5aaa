/*
 * Builds the report as one HTML string and has Qt's rich-text engine lay that string out as a PDF.
 * The PDF function opens its target first, so a path that cannot be opened ends the call before
 * any layout, and then takes its contents from the HTML function. Both work only from the data and
 * locale handed in and share no state.
 */
#include "app/ArchiveReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace kv4100 {
namespace {

// An invalid date becomes a dash, as QLocale would give an empty string and leave the cell blank.
QString Date(const QLocale& locale, QDate date) {
    return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QStringLiteral("–");
}

// The report speaks the window's language; its numbers and dates follow the regional format.
struct ReportText {
    // Gives the free functions here a tr() whose translation context is "ArchiveReport"; changing
    // that name would lose the existing translations.
    Q_DECLARE_TR_FUNCTIONS(ArchiveReport)
};

QString Cell(const QString& text, bool number) {
    return (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
           text.toHtmlEscaped() + QStringLiteral("</td>");
}

}  // namespace

// The three sums are independent: a day with 12 castrations, 7 left and 4 right is shown as just
// that, with no check that the sides add up. Without days, the table keeps its head and a total
// row of zeros.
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
    // Only a size estimate to save reallocations: 30 days reserve 30 * 160 + 1024 = 5824
    // characters, and a longer text still grows.
    html.reserve(int(data.days.size()) * 160 + 1024);
    html += QStringLiteral("<html><body><h2>") +
            ReportText::tr("Nachweis der Kastrationen").toHtmlEscaped() +
            QStringLiteral("</h2><table cellpadding=\"2\">");
    const auto headLine = [&](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><td>") + name.toHtmlEscaped() + QStringLiteral("</td><td><b>") +
                value.toHtmlEscaped() + QStringLiteral("</b></td></tr>");
    };
    headLine(ReportText::tr("Geräte Seriennummer:"), data.serial);
    headLine(ReportText::tr("Zeitraum:"),
             ReportText::tr("%1 bis %2").arg(Date(locale, data.from), Date(locale, data.to)));
    headLine(ReportText::tr("Erstellt am:"), Date(locale, data.created));
    headLine(ReportText::tr("Erste Aufzeichnung im Archiv:"), Date(locale, data.firstRecord));
    headLine(ReportText::tr("Letzte Aufzeichnung im Archiv:"), Date(locale, data.lastRecord));
    // The alignment is filled in before the name is appended, so a percent sign in a translated
    // name is not taken for a placeholder.
    const auto head = [](const char* align, const QString& name) {
        return QStringLiteral("<th align=\"%1\">").arg(QLatin1String(align)) +
               name.toHtmlEscaped() + QStringLiteral("</th>");
    };
    // Qt repeats the rows inside thead on each page when the table runs over several.
    html += QStringLiteral(
                "</table><p></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                "width=\"100%\"><thead><tr>") +
            head("left", ReportText::tr("Datum")) + head("right", ReportText::tr("Kastrationen")) +
            head("right", ReportText::tr("davon links")) +
            head("right", ReportText::tr("davon rechts")) + QStringLiteral("</tr></thead>");
    for (const ArchivedDay& day : data.days) {
        html += QStringLiteral("<tr>") + Cell(Date(locale, day.date), false) +
                Cell(locale.toString(day.castrations), true) +
                Cell(locale.toString(day.left), true) + Cell(locale.toString(day.right), true) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("<tr><td><b>") + ReportText::tr("Summe").toHtmlEscaped() +
            QStringLiteral("</b></td>") +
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
    writer.setTitle(ReportText::tr("Nachweis der Kastrationen") + u' ' + data.serial);
    writer.setCreator(ReportText::tr("Kestrivon4100 Servicewerkzeug"));
    QTextDocument document;
    document.setHtml(ArchiveReportHtml(data, locale));
    // An unpaginated document is laid out on the writer's pages with a page number under each.
    document.print(&writer);
    // Closing flushes what is still buffered, so the error is asked for only afterwards.
    file.close();
    return file.error() == QFileDevice::NoError;
}

}  // namespace kv4100
