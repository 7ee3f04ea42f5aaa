/*
 * Builds the report of a service visit in two stages. GatherServiceReport combines the parameters
 * read at the visit, the writes made after it and the archive's history into one data object.
 * ServiceReportHtml turns that object into rich text without touching the store, and the PDF
 * functions put it into the page frame and save it. The technician, the board states, the heater
 * and gas sensor readings and the mark that castrations were downloaded are not set while
 * gathering, so they have to be filled in before the report is rendered.
 */
#include "report/ServiceReport.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <algorithm>

#include "can/BoardNames.h"
#include "core/TextFile.h"
#include "params/ParDefs.h"
#include "report/ArchiveReport.h"
#include "report/DayBuckets.h"
#include "report/ReportPages.h"

namespace kv4100 {
namespace {

struct ReportText {
    Q_DECLARE_TR_FUNCTIONS(ServiceReport)
};

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A cell; a marked one stands out in bold on a shaded ground.
QString Cell(const QString& text, bool number = false, bool marked = false) {
    const QString content = marked ? QStringLiteral("<b>%1</b>").arg(Escaped(text)) : Escaped(text);
    return QStringLiteral("<td%1%2>")
               .arg(number ? QStringLiteral(" align=\"right\"") : QString(),
                    marked ? QStringLiteral(" bgcolor=\"#fff1b8\"") : QString()) +
           content + QStringLiteral("</td>");
}

// The percentages of one table's heads add up to 100, for example 25, 20 and 55 for the boards; a
// new column has to take its share from the others. In "%2%" the first part is the marker and the
// last sign stays as the unit.
QString Head(const QString& text, bool number, int percent) {
    return QStringLiteral("<th align=\"%1\" width=\"%2%\">")
               .arg(number ? QStringLiteral("right") : QStringLiteral("left"))
               .arg(percent) +
           Escaped(text) + QStringLiteral("</th>");
}

// Leaves the head row open: the caller adds its heads and then closes the row and the thead.
QString TableStart() {
    return QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>");
}

QString Heading(const QString& text) {
    return QStringLiteral("<h3>") + Escaped(text) + QStringLiteral("</h3>");
}

QString ChangeText(const ParamChange& c, const QLocale& locale) {
    // A change whose earlier value is not known shows a question mark in its place. The user is
    // named only for changes made with the tool; for one made at the machine the time is when it
    // was seen, not when it was made.
    const QString old = c.old ? ParamValueText(c.index, *c.old, locale) : QStringLiteral("?");
    const QString who = c.by == ChangedBy::Tool
                            ? ReportText::tr("mit dem Werkzeug, %1, %2")
                                  .arg(ReportTimeText(c.seen.pcTime, locale), c.seen.user)
                            : ReportText::tr("an der Maschine, gesehen %1")
                                  .arg(ReportTimeText(c.seen.pcTime, locale));
    // All three texts are filled in by a single arg call, so a percent sign followed by a digit
    // inside one of them is not replaced by the next.
    return ReportText::tr("%1 → %2 (%3)").arg(old, ParamValueText(c.index, c.value, locale), who);
}

// Where the values of the table come from: the read-all, and the writes read back after it.
QString ValuesSourceText(const ServiceReportData& data, const QLocale& locale) {
    QString text = ReportText::tr("Werte aus dem Lesen aller Parameter am %1")
                       .arg(ReportTimeText(data.readAll.pcTime, locale));
    QStringList readBack;
    QStringList unanswered;
    // Splits the writes by whether the device answered, because the table shows the new value for
    // the first kind and the earlier one for the second. A parameter written twice is listed
    // twice, told apart by the time.
    for (const ParamWrite& write : data.writesSince) {
        const QString at = write.written.pcTime.time().toString(QStringLiteral("HH:mm:ss"));
        (write.readBack ? readBack : unanswered)
            << ReportText::tr("%1 (%2)").arg(QString::number(write.index), at);
    }
    if (!readBack.isEmpty()) {
        text += ReportText::tr(
                    "; danach geschrieben, Wert wie vom Gerät zurückgelesen: "
                    "Parameter %1")
                    .arg(readBack.join(QStringLiteral(", ")));
    }
    if (!unanswered.isEmpty()) {
        text += ReportText::tr(
                    "; danach geschrieben, vom Gerät nicht zurückgelesen, Wert wie "
                    "zuvor gelesen: Parameter %1")
                    .arg(unanswered.join(QStringLiteral(", ")));
    }
    return text + u'.';
}

QString ServiceText(const ServiceReportData& data, const QLocale& locale) {
    const MachineServiceState& s = data.service.machine;
    QStringList parts;
    // Date and counter are independent: if one is missing, the text says so and still shows the
    // other. The due marks are added in brackets only when there are some.
    parts << (s.serviceDate
                  ? ReportText::tr("Service-Datum %1").arg(FullDate(*s.serviceDate, locale))
                  : ReportText::tr("kein Service-Datum"));
    parts << (s.remaining ? ReportText::tr("noch %1 Kastrationen bis zum Service")
                                .arg(locale.toString(qlonglong(*s.remaining)))
                          : ReportText::tr("kein Servicezählerstand"));
    QString text = parts.join(QStringLiteral(", "));
    const QString marks = DueMarksText(data.service, locale);
    if (!marks.isEmpty()) {
        text += QStringLiteral(" (") + marks + u')';
    }
    return text;
}

}  // namespace

ServiceReportData GatherServiceReport(ArchiveStore& store, const ParamSnapshot& visit,
                                      const QDateTime& created,
                                      const std::vector<ParamWrite>& writesSince) {
    ServiceReportData data;
    data.serial = visit.serial;
    data.created = created;
    data.computer = ThisComputer();
    // A copy that takes in the writes below, while the visit itself stays as it was read and is
    // compared with the archive in that form.
    data.params = visit;
    data.readAll = visit.taken;
    // What the device answered to a write is what it holds now; a write it did not answer
    // leaves the value read.
    for (const ParamWrite& write : writesSince) {
        // The index addresses the value arrays here, so a write outside 0 to ParamCount - 1 is
        // dropped entirely and is not listed in the report either.
        if (write.index < 0 || write.index >= ParamCount) {
            continue;
        }
        if (write.readBack) {
            // Later entries overwrite earlier ones, so with two answered writes to a parameter the
            // last in the list counts. A parameter that gave no value in the read-all becomes
            // valid through the answer.
            data.params.raw[size_t(write.index)] = *write.readBack;
            data.params.valid[size_t(write.index)] = true;
        }
        data.writesSince.push_back(write);
    }
    MachineServiceState state;
    state.serial = visit.serial;
    state.lastReadOut = visit.taken.pcTime;
    const QDate today = created.date();
    state.castrationsLast30Days =
        int(SumDays(ArchiveDays(store, visit.serial, today.addDays(-29), today)).counted);
    // Comes after the writes were applied, so that the service state is taken from the values as
    // they stand at the end of the visit.
    TakeServiceInfo(data.params, state);
    // Only this machine is passed in, so the first entry of the result is its own.
    data.service = MachinesByDue({state}, today).front();

    std::vector<ParamSnapshot> snapshots = store.ParamSnapshots(visit.serial);
    // A visit whose snapshot the archive could not take is still this visit.
    if (std::find(snapshots.begin(), snapshots.end(), visit) == snapshots.end()) {
        snapshots.push_back(visit);
    }
    for (const ParamSnapshot& s : snapshots) {
        // A snapshot of the report's own day belongs to this visit, however early it was taken.
        // With snapshots of 1 March, 7 March 09:00 and 7 March 14:00, a report of 7 March has 1
        // March as its previous visit. Of several earlier ones the latest wins, whatever order
        // they come in.
        if (s.taken.pcTime.date() < today &&
            (!data.previousVisit || s.taken.pcTime > data.previousVisit->pcTime)) {
            data.previousVisit = s.taken;
        }
    }
    for (const ParamChange& c : ParamHistory(snapshots, store.ParamWrites(visit.serial))) {
        // What was seen at the previous visit itself is left out, as only later times pass.
        // Without a previous visit the whole known history is kept.
        if (!data.previousVisit || c.seen.pcTime > data.previousVisit->pcTime) {
            data.changes.push_back(c);
        }
    }
    data.daysTo = today;
    // The day of the previous visit is included. On a first visit the 1 makes up for today being
    // counted too, so the period is exactly FirstVisitDays long.
    data.daysFrom =
        data.previousVisit ? data.previousVisit->pcTime.date() : today.addDays(1 - FirstVisitDays);
    data.days = ArchiveDays(store, visit.serial, data.daysFrom, data.daysTo);
    return data;
}

QString ServiceReportHtml(const ServiceReportData& data, const QLocale& locale) {
    QString html = QStringLiteral("<html><body><h2>") + Escaped(ReportText::tr("Servicebericht")) +
                   QStringLiteral("</h2><table cellpadding=\"1\">");
    // Appends a line to html through the captured reference, so the calls below must stay in the
    // order the lines are to appear. Name and value are both escaped.
    const auto headLine = [&](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><td>") + Escaped(name) + QStringLiteral("</td><td><b>") +
                Escaped(value) + QStringLiteral("</b></td></tr>");
    };
    headLine(ReportText::tr("Geräte Seriennummer:"), data.serial);
    headLine(ReportText::tr("Datum:"), ReportTimeText(data.created, locale));
    headLine(ReportText::tr("Techniker:"), data.technician);
    headLine(ReportText::tr("Rechner:"), data.computer);
    headLine(ReportText::tr("Letzter Besuch:"),
             data.previousVisit
                 ? ReportText::tr("%1 (%2)").arg(ReportTimeText(data.previousVisit->pcTime, locale),
                                                 data.previousVisit->user)
                 : ReportText::tr("keiner im Archiv"));
    headLine(ReportText::tr("Service:"), ServiceText(data, locale));
    html += QStringLiteral("</table>");

    html += Heading(ReportText::tr("Zustand der Platinen und Messwerte"));
    html += TableStart() + Head(ReportText::tr("Platine"), false, 25) +
            Head(ReportText::tr("Zustand"), false, 20) +
            Head(ReportText::tr("Messwerte"), false, 55) + QStringLiteral("</tr></thead>");
    for (int n = 0; n < NodeCount; ++n) {
        // The node number is also the index into the board states, which therefore need an entry
        // for each node. Only the heater and the gas sensor have readings; other boards, and these
        // two without a reading, keep an empty cell.
        const Node node = static_cast<Node>(n);
        QString values;
        if (node == Node::HeaterNode && data.heater) {
            values = ReportText::tr("Temperatur %1 °C")
                         .arg(locale.toString(data.heater->tenthsCelsius / 10.0, 'f', 1));
        } else if (node == Node::GasSensorNode && data.gasSensor) {
            const GasSensorStatus& g = *data.gasSensor;
            values =
                ReportText::tr(
                    "Sensorspannung %1 mV, VRef %2 mV, Sensorstrom %3 mA, "
                    "Sensor-ID %4")
                    .arg(locale.toString(g.sensorMilliVolt), locale.toString(g.referenceMilliVolt),
                         locale.toString(g.currentTenthsMilliAmp / 10.0, 'f', 1),
                         QString::number(g.sensorId));
        }
        html += QStringLiteral("<tr>") + Cell(BoardName(node)) +
                Cell(BoardStateName(data.boards[size_t(n)])) + Cell(values) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");

    html += Heading(data.previousVisit ? ReportText::tr("Parameter, Änderungen seit dem letzten "
                                                        "Besuch hervorgehoben")
                                       : ReportText::tr("Parameter, Änderungen hervorgehoben"));
    html += TableStart() + Head(ReportText::tr("Nr."), true, 5) +
            Head(ReportText::tr("Parameter"), false, 40) + Head(ReportText::tr("Wert"), true, 15) +
            Head(ReportText::tr("Änderung"), false, 40) + QStringLiteral("</tr></thead>");
    // Each parameter gets a row, changed or not, and gathers its own entries from the list of
    // changes; several are joined by semicolons.
    for (int i = 0; i < ParamCount; ++i) {
        QStringList changes;
        for (const ParamChange& c : data.changes) {
            if (c.index == i) {
                changes << ChangeText(c, locale);
            }
        }
        // The mark rests on the list of changes and not on a comparison of values, so a setting
        // that was changed and later set back is still marked.
        const bool changed = !changes.isEmpty();
        // A parameter without a valid value says that there was no answer, so that its raw content
        // is not mistaken for a setting.
        const QString value = data.params.valid[size_t(i)]
                                  ? ParamValueText(i, data.params.raw[size_t(i)], locale)
                                  : ReportText::tr("keine Antwort");
        html += QStringLiteral("<tr>") + Cell(QString::number(i), true, changed) +
                Cell(QCoreApplication::translate("ParDefs", ParDefs()[size_t(i)].Name), false,
                     changed) +
                Cell(value, true, changed) +
                Cell(changes.join(QStringLiteral("; ")), false, changed) + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html +=
        QStringLiteral("<p>") + Escaped(ValuesSourceText(data, locale)) + QStringLiteral("</p>");
    if (data.changes.empty()) {
        html += QStringLiteral("<p>") + Escaped(ReportText::tr("Keine Einstellung geändert.")) +
                QStringLiteral("</p>");
    }

    // The wording follows the same condition that set daysFrom, so the heading and the period it
    // names agree.
    html += Heading(data.previousVisit
                        ? ReportText::tr("Kastrationen seit dem letzten Besuch (%1 bis %2)")
                              .arg(FullDate(data.daysFrom, locale), FullDate(data.daysTo, locale))
                        : ReportText::tr("Kastrationen der letzten %1 Tage (%2 bis %3)")
                              .arg(QString::number(FirstVisitDays), FullDate(data.daysFrom, locale),
                                   FullDate(data.daysTo, locale)));
    // Stands before the totals, so that a reader knows the figures may be incomplete before seeing
    // them.
    if (!data.castrationsDownloaded) {
        html += QStringLiteral("<p><b>") +
                Escaped(ReportText::tr("Die Kastrationen wurden bei diesem Besuch nicht aus dem "
                                       "Gerät geladen: Tage und Summe zeigen nur, was das Archiv "
                                       "von früheren Auslesungen hält.")) +
                QStringLiteral("</b></p>");
    }
    // The totals are written even for a period without days; only the table is left out then.
    html += QStringLiteral("<p>") + Escaped(DayTotalsText(SumDays(data.days), locale)) +
            QStringLiteral("</p>");
    if (!data.days.empty()) {
        html += TableStart() + Head(ReportText::tr("Datum"), false, 15) +
                Head(ReportText::tr("Kastrationen"), true, 14) +
                Head(ReportText::tr("links"), true, 10) + Head(ReportText::tr("rechts"), true, 10) +
                Head(ReportText::tr("Mitte"), true, 10) +
                Head(ReportText::tr("Quelle"), false, 41) + QStringLiteral("</tr></thead>");
        for (const ArchivedDay& day : data.days) {
            const QString none = QStringLiteral("–");
            // The split by channel is shown only for days with castration records. Other days get
            // a dash and not a 0, which would claim that nothing was done on that channel.
            const bool channels = day.castrations.has_value();
            html += QStringLiteral("<tr>") + Cell(FullDate(day.date, locale)) +
                    Cell(locale.toString(day.Counted()), true) +
                    Cell(channels ? locale.toString(day.left) : none, true) +
                    Cell(channels ? locale.toString(day.right) : none, true) +
                    Cell(channels ? locale.toString(day.middle) : none, true) +
                    Cell(DaySourceName(day.source)) + QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }

    const QString line = QStringLiteral("_______________________________________");
    // The empty paragraphs leave room to sign above the two lines, the technician's on the left
    // and the operator's on the right.
    html += QStringLiteral(
                "<p></p><p></p><p></p><p></p><table width=\"100%\" cellpadding=\"4\">"
                "<tr><td>") +
            line + QStringLiteral("</td><td>") + line + QStringLiteral("</td></tr><tr><td>") +
            Escaped(ReportText::tr("Ort, Datum, Unterschrift des Technikers")) +
            QStringLiteral("</td><td>") +
            Escaped(ReportText::tr("Ort, Datum, Unterschrift des Betreibers")) +
            QStringLiteral("</td></tr></table></body></html>");
    return html;
}

QByteArray ServiceReportPdf(const ServiceReportData& data, const QLocale& locale) {
    // The three parts are the PDF's own title, the page header and the footer. The header repeats
    // serial number and date, so a single printed page can still be matched to its report.
    const ReportFrame frame{ReportText::tr("Servicebericht") + u' ' + data.serial,
                            ReportText::tr("Servicebericht, Gerät %1, %2")
                                .arg(data.serial, FullDate(data.created.date(), locale)),
                            ReportFooter(data.created, locale)};
    return ReportPdf(frame, [&](QTextDocument& document, double) {
        document.setHtml(ServiceReportHtml(data, locale));
    });
}

bool WriteServiceReportPdf(const QString& path, const ServiceReportData& data,
                           const QLocale& locale, QString* error) {
    // The PDF is complete in memory before the path is touched; success and the error text are
    // those of SaveFileBytes.
    return SaveFileBytes(path, ServiceReportPdf(data, locale), error);
}

}  // namespace kv4100
