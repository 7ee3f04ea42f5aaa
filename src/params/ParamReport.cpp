/*
 * Renders the parameter grid as an HTML page, held as a list of lines, and forms a file name from
 * a given time. Grid texts pass through Cell, which escapes them, while captions and alignments
 * are fixed literals inserted as they are. Neither function keeps state or writes a file.
 */
#include "params/ParamReport.h"

namespace kv4100 {
namespace {

QString HtmlEscaped(QString text) {
    // The ampersand comes first: replaced last, it would turn "&lt;" into "&amp;lt;". Quotes stay
    // as they are, so the result fits element text, not attribute values.
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

QString Cell(const char* align, const QString& text) {
    return QStringLiteral("<td align=\"%1\" ><font size=2>%2</font></td>")
        .arg(QLatin1String(align), HtmlEscaped(text));
}

// Captions are read as Latin-1 and not escaped, so they must be plain ASCII without markup
// characters.
QString HeaderCell(const char* align, const char* caption) {
    return QStringLiteral("<th align=\"%1\" ><b><font size=3>%2</font></b></th>")
        .arg(QLatin1String(align), QLatin1String(caption));
}

}  // namespace

QStringList BuildParamReport(const std::array<ParamGridRow, ParamCount>& grid) {
    QStringList lines = {
        QStringLiteral("<html><head><title>Kestrivon4100 Parameter</title>"),
        QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">"),
        QStringLiteral("</head>"),
        QStringLiteral("<body><font size=1 face=\"Arial, Helvetica, sans-serif\">"),
        QStringLiteral(
            "<table border=\"0\" width=\"100%\" cellspacing=\"0\"><tr><td align=\"center\">"),
        QStringLiteral("<font size=4><b>Kestrivon4100 Parameter</b></font></td></tr></table>"),
        QStringLiteral("<table border=\"1\" width=\"100%\" cellspacing=\"0\"><thead>"),
        QStringLiteral("<tr valign=\"top\">"),
        HeaderCell("center", "Nr"),
        HeaderCell("left", "Bezeichnung"),
        HeaderCell("left", "Wert"),
        HeaderCell("left", "Einheit"),
        QStringLiteral("</tr></thead>"),
    };
    // The order of the four cells has to match the header cells above.
    for (const ParamGridRow& row : grid) {
        lines.append(QStringLiteral("<tr valign=\"top\">"));
        lines.append(Cell("center", row[0]));
        lines.append(Cell("left", row[1]));
        lines.append(Cell("left", row[2]));
        lines.append(Cell("left", row[3]));
        lines.append(QStringLiteral("</tr>"));
    }
    // Closes the table, font and body left open by the opening lines.
    lines.append(QStringLiteral("</table></font></body></html>"));
    return lines;
}

// 7 March 2024, 09:05:03 gives "Print_240307_09053.htm". A second call within the same second
// gives the same name.
QString ReportFileName(const QDateTime& localNow) {
    const QDate d = localNow.date();
    const QTime t = localNow.time();
    const auto twoDigits = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("Print_") + twoDigits(d.year() % 100) + twoDigits(d.month()) +
           twoDigits(d.day()) + u'_' + twoDigits(t.hour()) + twoDigits(t.minute()) +
           QString::number(t.second()) + QStringLiteral(".htm");
}

}  // namespace kv4100
