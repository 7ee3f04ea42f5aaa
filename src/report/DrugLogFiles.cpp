/*
 * Writes a machine's drug log as CSV or PDF. Both forms take their title, column names and fields
 * from the same helpers here, so they show the same content and differ only in layout and
 * escaping. WriteDrugLog picks the form from the path, builds it in memory and hands it to the
 * saving functions. Columns are known by position alone, so the names, the fields and the column
 * numbers tested in the code have to change together.
 */
#include "report/DrugLogFiles.h"

#include <QCoreApplication>
#include <QTextDocument>

#include "core/RegionalFormats.h"
#include "core/TextFile.h"
#include "records/CsvExport.h"
#include "report/ReportPages.h"

namespace kv4100 {
namespace {

struct DrugLogText {
    Q_DECLARE_TR_FUNCTIONS(DrugLogFiles)
};

QString Title(const DrugLogDocument& log) {
    return DrugLogText::tr("Arzneimittelnachweis Gerät %1, %2 bis %3")
        .arg(log.serial, RegionalFormats::FixedDate(log.from), RegionalFormats::FixedDate(log.to));
}

// The order is the contract with Fields, Typed and the right-aligned columns of the PDF: a column
// put in the middle shifts the numbers used there.
QStringList ColumnNames() {
    return {DrugLogText::tr("Datum"),
            DrugLogText::tr("Betrieb"),
            DrugLogText::tr("Ferkel"),
            DrugLogText::tr("Arzneimittel"),
            DrugLogText::tr("Menge"),
            DrugLogText::tr("Lieferant"),
            DrugLogText::tr("Beleg"),
            DrugLogText::tr("Tierarzt"),
            DrugLogText::tr("Wartezeit (Tage)"),
            DrugLogText::tr("Wartezeit endet"),
            DrugLogText::tr("Sachkundige Person"),
            DrugLogText::tr("Nachweis-Nr.")};
}

// A line's fields as both files show them; the dates in the fixed pattern of the tool's other
// lists, so that a file is the same whichever system's regional format wrote it.
QStringList Fields(const DrugLogLine& line, const QLocale& locale) {
    // A missing withdrawal period leaves its cell empty, while a period of 0 days is written as 0,
    // so the two can be told apart. An invalid end date leaves its cell empty as well.
    const Medicine& m = line.medicine;
    return {
        RegionalFormats::FixedDate(line.date),
        line.farm,
        locale.toString(line.piglets),
        m.name,
        line.quantity,
        m.supplier,
        m.proof,
        m.vet,
        m.withdrawalDays ? locale.toString(*m.withdrawalDays) : QString(),
        line.withdrawalEnd.isValid() ? RegionalFormats::FixedDate(line.withdrawalEnd) : QString(),
        line.person,
        line.certificate};
}

// The columns whose fields a person typed.
bool Typed(int column) {
    // Counted from 0: farm, medicine, supplier, proof, vet, person and certificate. These go
    // through CsvTextField, the other columns through CsvField.
    return column == 1 || column == 3 || (column >= 5 && column <= 7) || column >= 10;
}

}  // namespace

QStringList BuildDrugLogCsv(const DrugLogDocument& log, const QLocale& locale) {
    // The title contains the serial number and is written as a text field too. A log without lines
    // still yields the title and the column names.
    QStringList lines = {CsvTextField(Title(log))};
    QStringList names;
    for (const QString& name : ColumnNames()) {
        names << CsvField(name);
    }
    lines << names.join(u';');
    for (const DrugLogLine& line : log.lines) {
        const QStringList fields = Fields(line, locale);
        QStringList cells;
        for (int c = 0; c < fields.size(); ++c) {
            cells << (Typed(c) ? CsvTextField(fields[c]) : CsvField(fields[c]));
        }
        lines << cells.join(u';');
    }
    return lines;
}

QByteArray DrugLogPdf(const DrugLogDocument& log, const QLocale& locale) {
    // The title serves as the PDF's own title and as the header of each page, and stands once more
    // as the heading of the body.
    const ReportFrame frame{Title(log), Title(log), ReportFooter(log.created, locale)};
    QString html =
        QStringLiteral("<html><body><h2>") + Title(log).toHtmlEscaped() + QStringLiteral("</h2>");
    if (log.lines.empty()) {
        html += QStringLiteral("<p>") +
                DrugLogText::tr(
                    "Im Zeitraum gibt es keinen Tag mit Kastrationen an einem Betrieb "
                    "mit eingetragenen Arzneimitteln.")
                    .toHtmlEscaped() +
                QStringLiteral("</p>");
    } else {
        // Qt repeats the rows of a thead at the top of each page the table runs on to, so the
        // columns stay named on later pages.
        html += QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>");
        for (const QString& name : ColumnNames()) {
            html += QStringLiteral("<th align=\"left\">") + name.toHtmlEscaped() +
                    QStringLiteral("</th>");
        }
        html += QStringLiteral("</tr></thead>");
        for (const DrugLogLine& line : log.lines) {
            html += QStringLiteral("<tr>");
            const QStringList fields = Fields(line, locale);
            for (int c = 0; c < fields.size(); ++c) {
                // The piglets (2) and the withdrawal days (8) are numbers and stand on the right.
                // Each field is escaped, since a farm name with "<" or "&" would otherwise be read
                // as markup.
                html += (c == 2 || c == 8 ? QStringLiteral("<td align=\"right\">")
                                          : QStringLiteral("<td>")) +
                        fields[c].toHtmlEscaped() + QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");
    return ReportPdf(frame, [&](QTextDocument& document, double) { document.setHtml(html); });
}

bool WriteDrugLog(const QString& path, const DrugLogDocument& log, const QLocale& locale,
                  QString* error) {
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        return SaveFileBytes(path, DrugLogPdf(log, locale), error);
    }
    return SaveTextFile(path, BuildDrugLogCsv(log, locale), error);
}

}  // namespace kv4100
