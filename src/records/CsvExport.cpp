/*
 * Turns daily and castration records into CSV text, one string per line. Both builders put the
 * title first, then the column names, then a line per record in the order of the vector. Apart
 * from the title, lines pass through CsvLine, which quotes each field where needed and joins them
 * with semicolons. Fields must therefore arrive there raw: one already quoted would have its
 * quotes doubled.
 */
#include "records/CsvExport.h"

#include <algorithm>

#include "core/RegionalFormats.h"
#include "records/BodyBytes.h"
#include "records/CastrationTexts.h"
#include "records/DailyTexts.h"

namespace kv4100 {
namespace {

// The title line is one cell; a serial number is digits. One that is not (an archive from before
// serial numbers were checked) keeps the line one cell that no spreadsheet takes for a formula.
QString TitleLine(const QString& title, QDate today, const QString& serial) {
    const QString line =
        title + today.toString(u"dd.MM.yyyy") + QStringLiteral(" Geräte Seriennummer: ") + serial;
    // An empty serial passes as digits too, since all_of holds for an empty range.
    const bool digits =
        std::all_of(serial.cbegin(), serial.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The plain line goes out unquoted despite its spaces. Any other begins with the title, so
    // CsvTextField hands it on to CsvField, whose quotes keep a semicolon in the serial from
    // splitting the cell.
    return digits ? line : CsvTextField(line);
}

QString CsvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        quoted.append(CsvField(field));
    }
    return quoted.join(u';');
}

}  // namespace

QString CsvField(const QString& text) {
    const bool needsQuotes = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        // 32 is the space, so tabs and line breaks count as well. A comma separates nothing here
        // and needs no quotes: 12,5 stays bare, while a"b becomes "a""b".
        return c == u'"' || c == u';' || c.unicode() <= 32;
    });
    if (!needsQuotes) {
        return text;
    }
    QString doubled = text;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + doubled + u'"';
}

QString CsvTextField(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // front() needs a character, hence the test for empty text first.
    if (!text.isEmpty() && formulaStarts.contains(text.front())) {
        // =A1 becomes "'=A1", quoted even where CsvField would see no need.
        QString quoted = QLatin1Char('\'') + text;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        return u'"' + quoted + u'"';
    }
    return CsvField(text);
}

QStringList BuildDailyCsv(const std::vector<DailyRecord>& records, QDate today,
                          const QString& serial, const QLocale&) {
    QStringList lines;
    lines.reserve(qsizetype(records.size()) + 2);
    lines.append(TitleLine(QStringLiteral("Aufzeichnung von Tageswerte: "), today, serial));
    lines.append(CsvLine({"Nummer", "Datum", "ZStand", "Anzahl"}));
    for (const DailyRecord& r : records) {
        // An unknown count gives an empty last field, so the line still has its four fields and
        // ends in a semicolon.
        lines.append(CsvLine({QString::number(r.Nummer), RegionalFormats::FixedDate(r.Datum),
                              QString::number(r.ZStand), AnzahlText(r)}));
    }
    return lines;
}

QStringList BuildCastrationCsv(const std::vector<CastrationRecord>& records, QDate today,
                               const QString& serial, bool serviceMode, const QLocale& locale) {
    const RegionalFormats formats(locale);
    QStringList lines;
    lines.reserve(qsizetype(records.size()) + 2);
    lines.append(TitleLine(QStringLiteral("Aufzeichnung von Kastrationen: "), today, serial));
    QStringList columns = {"Nummer", "Datum", "Uhrzeit", "Begasung", "Eingelegt", "Kanal"};
    // These names and the values appended under the same flag below must agree in number and
    // order, or values land under the wrong heading.
    if (serviceMode) {
        columns << "Gas_Sensor_mV"
                << "Gas_VRef_mV"
                << "Gas_IHeiz_mA"
                << "Gas_SensorID"
                << "Gas_StatusByte";
    }
    lines.append(CsvLine(columns));
    for (const CastrationRecord& r : records) {
        QStringList fields = {QString::number(r.Nummer),
                              RegionalFormats::FixedDate(r.DatumZeit.date()),
                              formats.FixedTime(r.DatumZeit.time()),
                              formats.Tenths(r.DauerBegas),
                              formats.Tenths(r.DauerEingelegt),
                              KanalName(r.Kanal)};
        if (serviceMode) {
            const uint8_t* body = r.Body;
            fields << QString::number(BodyU16(body + 12)) << QString::number(BodyU16(body + 14))
                   << formats.Tenths(BodyU16(body + 16)) << QString::number(body[18])
                   << QString::number(body[19]);
        }
        lines.append(CsvLine(fields));
    }
    return lines;
}

}  // namespace kv4100
