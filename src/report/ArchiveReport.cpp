/*
 * Gathers what the archive holds on one machine over a period and turns it into HTML, a PDF and a
 * handover entry. GatherArchiveReport does the reading from the store and fills an
 * ArchiveReportData; rendering works from that struct alone, so text, chart and handover describe
 * the same state. ArchiveReportPdf builds the page frame, registers the chart picture and then
 * sets the HTML from ArchiveReportHtml, which is put together from the small helpers in the
 * unnamed namespace. A broken chain or an empty period still gives a report, but one that says it
 * is no handover, and RecordHandover then writes nothing. The read-outs must stay sorted by time,
 * because several steps take the last one as the newest.
 */
#include "report/ArchiveReport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <map>

#include "archive/ChainCheck.h"
#include "archive/PersonDeadlines.h"
#include "core/TextFile.h"
#include "records/CastrationTexts.h"
#include "report/DayBuckets.h"
#include "report/ReportChart.h"
#include "report/ReportPages.h"

namespace kv4100 {
namespace {

// The report speaks the window's language; its numbers and dates follow the regional format.
struct ReportText {
    // Gives the free functions below a static tr() under the context "ArchiveReport". Translations
    // are looked up by that context, so renaming it loses them.
    Q_DECLARE_TR_FUNCTIONS(ArchiveReport)
};

// The chart's height against its width.
constexpr qreal ChartAspect = 0.34;
// The HTML names the picture by this string and ArchiveReportPdf registers it under the same one;
// the two must match for the chart to appear.
const QString ChartResource = QStringLiteral("kv4100-chart");

// Cell and Head escape their own text, so callers hand them plain text; passing escaped text would
// show "&amp;amp;" as "&amp;". Whatever is appended to the HTML directly has to go through here
// first.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The cast selects one fixed overload of toString, whichever integer type int64_t stands for on
// the platform.
QString Number(const QLocale& locale, int64_t value) {
    return locale.toString(qlonglong(value));
}

// The text is escaped before the bold tags go round it, so the tags stay markup. Numbers are
// aligned right so that their digits line up in a column.
QString Cell(const QString& text, bool number, bool bold = false) {
    const QString content = bold ? QStringLiteral("<b>%1</b>").arg(Escaped(text)) : Escaped(text);
    return (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + content +
           QStringLiteral("</td>");
}

// The first arg fills %1 and the second %2; the percent sign after %2 is literal and ends the
// width. The heading is appended afterwards rather than passed to arg, so a percent sign in a
// translation does no harm. The widths in each table of this report add up to 100.
QString Head(const QString& text, bool number, int percent) {
    return QStringLiteral("<th align=\"%1\" width=\"%2%\">")
               .arg(number ? QStringLiteral("right") : QStringLiteral("left"))
               .arg(percent) +
           Escaped(text) + QStringLiteral("</th>");
}

// Three cases are kept apart: a dash when the day has no daily record, "unbekannt" when there is a
// record without a usable value, and otherwise the number, where 0 is a real count and is shown as
// 0.
QString DailyText(const ArchivedDay& day, const QLocale& locale) {
    if (!day.dailyRecord) {
        return QStringLiteral("–");
    }
    return day.daily ? Number(locale, *day.daily) : ReportText::tr("unbekannt");
}

// A subtotal or total line of the day table: what it sums stands where the days' sources do.
QString SumRow(const QString& what, const DayTotals& t, const QLocale& locale) {
    // The cells must fill the eight columns of the day table: five for label, count and channels,
    // an empty one under the daily counter, and one spanning the last two. A new column there
    // needs one here as well.
    return QStringLiteral("<tr>") + Cell(ReportText::tr("Summe"), false, true) +
           Cell(Number(locale, t.counted), true, true) + Cell(Number(locale, t.left), true, true) +
           Cell(Number(locale, t.right), true, true) + Cell(Number(locale, t.middle), true, true) +
           Cell(QString(), false) + QStringLiteral("<td colspan=\"2\"><b>") + Escaped(what) +
           QStringLiteral("</b></td></tr>");
}

QString Header(const ArchiveReportData& data, const QLocale& locale) {
    // The three values go in with a single arg call, which does not search inserted text again, so
    // a serial number containing "%2" would stay as it is.
    QString text = ReportText::tr("Nachweis der Kastrationen, Gerät %1, %2 bis %3")
                       .arg(data.serial, FullDate(data.from, locale), FullDate(data.to, locale));
    if (!data.farm.isEmpty()) {
        text += QStringLiteral(", ") + ReportText::tr("Betrieb: %1").arg(data.farm);
    }
    // First, so that no page is taken for proof: a long header loses its end.
    if (!data.chainIntact) {
        text =
            ReportText::tr("Beweiskette gebrochen, kein Nachweis") + QStringLiteral(" – ") + text;
    }
    return text;
}

// The records of a day that could not be read: "Nr. 112, 907; Tagesaufzeichnung Nr. 5".
QString UnreadableText(const std::vector<ArchivedUnreadable>& unreadable) {
    // The numbers are split by log because the two logs are named differently in the text. They
    // are written without the locale's digit grouping, which could be mistaken for the comma
    // between two numbers.
    QStringList castrations;
    QStringList daily;
    for (const ArchivedUnreadable& u : unreadable) {
        (u.log == ReadOutLog::Daily ? daily : castrations) << QString::number(u.nummer);
    }
    QStringList parts;
    if (!castrations.isEmpty()) {
        parts << ReportText::tr("Nr. %1").arg(castrations.join(QStringLiteral(", ")));
    }
    if (!daily.isEmpty()) {
        parts << ReportText::tr("Tagesaufzeichnung Nr. %1").arg(daily.join(QStringLiteral(", ")));
    }
    // Expects at least one entry; with none the sentence would end after the colon. The caller
    // tests for that.
    return ReportText::tr("nicht lesbar: %1").arg(parts.join(QStringLiteral("; ")));
}

// The day's complications, the person who did the work and the day's note, a line each:
// "keine Komplikationen<br>Anna Muster (Nachweis SK-0815)<br>Ferkel 12 nachbeatmet"; "offen" in
// place of the complications of a day with castrations that has none.
QString ComplicationsCell(const ArchivedDay& day) {
    // Returns finished HTML, unlike the helpers that return plain text, so it must not be passed
    // to Cell, which would escape the line breaks. Each line is escaped on its own before the
    // join.
    QStringList lines;
    if (day.complications) {
        const DayComplications& c = *day.complications;
        lines << Escaped(ComplicationsText(c));
        if (!c.person.isEmpty()) {
            lines << Escaped(c.certificate.isEmpty()
                                 ? c.person
                                 : ReportText::tr("%1 (Nachweis %2)").arg(c.person, c.certificate));
        }
    } else if (day.Counted() > 0) {
        // A day without castrations owes no complications, so its cell stays empty or holds just
        // the note.
        lines << QStringLiteral("<b>") + Escaped(ReportText::tr("offen")) + QStringLiteral("</b>");
    }
    if (day.note) {
        lines << Escaped(day.note->text);
    }
    return lines.join(QStringLiteral("<br>"));
}

// The days whose duty is open, each with what it lacks, or the sentence that none is.
QString DutiesPart(const ArchiveReportData& data, const QLocale& locale) {
    QString html =
        QStringLiteral("<h3>") + Escaped(ReportText::tr("Offene Tage")) + QStringLiteral("</h3>");
    // The list was worked out by OpenDays during gathering; nothing is judged again here, so an
    // empty list is what allows the sentence that no day is open.
    if (data.open.empty()) {
        return html + QStringLiteral("<p>") +
               Escaped(ReportText::tr("Keiner: Jeder Tag mit Kastrationen hat seine "
                                      "Komplikationen und wurde am Tag ausgelesen.")) +
               QStringLiteral("</p>");
    }
    html +=
        QStringLiteral("<p>") +
        Escaped(ReportText::tr("Für diese Tage fehlen die Komplikationen oder die Auslesung "
                               "am selben Tag:")) +
        QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>") +
        Head(ReportText::tr("Datum"), false, 25) + Head(ReportText::tr("Kastrationen"), true, 20) +
        Head(ReportText::tr("offen"), false, 55) + QStringLiteral("</tr></thead>");
    for (const OpenDay& o : data.open) {
        // One day can lack several things. They are collected first and joined into one cell, so
        // each open day takes a single row.
        QStringList missing;
        for (const MissingDuty duty : o.missing) {
            missing << MissingDutyName(duty);
        }
        html += QStringLiteral("<tr>") + Cell(FullDate(o.date, locale), false) +
                Cell(Number(locale, o.castrations), true) +
                Cell(missing.join(QStringLiteral(", ")), false) + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// The farm's last review of the complications log with the herd vet; marked when it is more
// than six months old or there is none.
QString ReviewPart(const ArchiveReportData& data, const QLocale& locale) {
    // Reviews are kept per farm, so a report without a farm leaves out the whole section instead
    // of claiming that no review took place.
    if (data.farm.isEmpty()) {
        return QString();
    }
    QString html = QStringLiteral("<h3>") +
                   Escaped(ReportText::tr("Besprechung der Komplikationen mit dem Tierarzt")) +
                   QStringLiteral("</h3><p>");
    if (data.lastReview) {
        const FarmReview& r = *data.lastReview;
        html +=
            Escaped(ReportText::tr("Zuletzt am %1 mit %2").arg(FullDate(r.date, locale), r.vet));
        // The remark follows the vet's name after a colon, and the full stop is added outside the
        // test so that the sentence ends the same way with or without a remark.
        if (!r.remark.isEmpty()) {
            html += Escaped(QStringLiteral(": ") + r.remark);
        }
        html += QStringLiteral(".");
    } else {
        html += Escaped(ReportText::tr("Keine eingetragen."));
    }
    if (data.reviewOverdue) {
        html += QStringLiteral(" <b>") +
                Escaped(ReportText::tr("Fällig: Die Besprechung ist halbjährlich, die letzte "
                                       "liegt mehr als sechs Monate zurück.")) +
                QStringLiteral("</b>");
    }
    return html + QStringLiteral("</p>");
}

// Every castration of the period: when, which channel, how long gassed and in the mask, and
// what the gas sensor reported at that moment.
QString DetailPart(const ArchiveReportData& data, const QLocale& locale) {
    QString html = QStringLiteral("<h3>") +
                   Escaped(ReportText::tr("Jede Kastration des Zeitraums")) +
                   QStringLiteral("</h3>");
    // An empty list here means a period without single records, because this part is called just
    // when the detail was asked for and therefore loaded.
    if (data.castrations.empty()) {
        return html + QStringLiteral("<p>") + Escaped(ReportText::tr("Keine.")) +
               QStringLiteral("</p>");
    }
    html += QStringLiteral(
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                "width=\"100%\"><thead><tr>") +
            Head(ReportText::tr("Nr."), true, 8) + Head(ReportText::tr("Zeit"), false, 20) +
            Head(ReportText::tr("Kanal"), false, 9) +
            Head(ReportText::tr("Begasung (s)"), true, 11) +
            Head(ReportText::tr("in der Maske (s)"), true, 13) +
            Head(ReportText::tr("Gassensor: Warnungen und Fehler"), false, 39) +
            QStringLiteral("</tr></thead>");
    // Durations are stored in tenths of a second. Dividing by 10.0 keeps the fraction: 705 becomes
    // 70.5, where an integer division would give 70.
    const auto seconds = [&locale](int32_t tenths) {
        return locale.toString(tenths / 10.0, 'f', 1);
    };
    for (const CastrationRecord& r : data.castrations) {
        const QStringList faults = GasSensorFaults(r);
        html += QStringLiteral("<tr>") + Cell(Number(locale, r.Nummer), true) +
                Cell(ReportTimeText(r.DatumZeit, locale), false) +
                Cell(KanalTitle(r.Kanal), false) + Cell(seconds(r.DauerBegas), true) +
                Cell(seconds(r.DauerEingelegt), true) +
                Cell(faults.isEmpty() ? ReportText::tr("keine") : faults.join(QStringLiteral(", ")),
                     false) +
                QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

// The creation time is passed in and not read from the clock here, so that header, footer, review
// deadline and handover entry all rest on the same moment.
ArchiveReportData GatherArchiveReport(ArchiveStore& store, const ArchivedMachine& machine,
                                      const QString& farm, QDate from, QDate to,
                                      const QDateTime& created, bool detail) {
    ArchiveReportData data;
    data.serial = machine.serial;
    data.farm = farm;
    data.from = from;
    data.to = to;
    data.created = created;
    data.computer = ThisComputer();
    data.user = ThisUser();
    // These two dates span the machine's whole archive and not the chosen period; the report
    // prints both ranges.
    data.firstRecord = machine.first;
    data.lastRecord = machine.last;
    data.days = ArchiveDays(store, machine.serial, from, to);
    // The check takes no dates: it covers the machine's chain as a whole, so damage outside the
    // period also marks this report. A broken chain does not stop the gathering; the flag changes
    // what is printed and blocks the handover.
    const ChainCheck check = CheckChain(store, machine.serial);
    data.chainIntact = check.Intact();
    if (!data.chainIntact) {
        // The findings are turned into text here, where no locale is at hand, so their times use a
        // fixed format with the year first.
        data.chainFindings = ChainCheckLines(check, [](const QDateTime& time) {
            return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        });
    }
    const std::vector<ReadOutRef> used = store.ReadOutsOfPeriod(machine.serial, from, to);
    const std::vector<ArchivedReadOut> readOuts = store.ReadOuts(machine.serial);
    for (const ArchivedReadOut& r : readOuts) {
        // The binary search needs the references from ReadOutsOfPeriod in ascending order by their
        // own comparison. If the store returned them in another order, read-outs would silently
        // drop out of the report.
        if (std::binary_search(used.begin(), used.end(), r.Ref())) {
            data.readOuts.push_back(r);
        }
    }
    // A day's read-out may have been made after the period, so every read-out counts.
    data.open = OpenDays(data.days, readOuts);
    if (!farm.isEmpty()) {
        const std::vector<FarmReview> reviews = store.Reviews(farm);
        if (!reviews.empty()) {
            // Takes the last element as the latest review, which relies on the store returning
            // reviews from oldest to newest.
            data.lastReview = reviews.back();
        }
        // Without a review an invalid date is passed, and ReviewOverdue decides what that means.
        // The deadline is measured to the creation date, not to the end of the period.
        data.reviewOverdue =
            ReviewOverdue(data.lastReview ? data.lastReview->date : QDate(), created.date());
    }
    // The flag is stored beside the list so that rendering can tell "not asked for" from "asked
    // for, but none found"; both leave the list empty.
    data.detail = detail;
    if (detail) {
        data.castrations = store.Castrations(machine.serial, from, to);
    }
    // Read-outs of several laptops in the order they were made; each chain keeps its own.
    std::stable_sort(data.readOuts.begin(), data.readOuts.end(),
                     [](const ArchivedReadOut& a, const ArchivedReadOut& b) {
                         // Compares points in time, so read-outs stamped in different time zones
                         // still sort correctly. With equal times the stable sort keeps the order
                         // the store gave. From here on the last element counts as the newest for
                         // the server receipt, the witness line and the handover.
                         return a.readOut.pcTime.toMSecsSinceEpoch() <
                                b.readOut.pcTime.toMSecsSinceEpoch();
                     });
    // The server holds its word with the read-out; a laptop's archive as its syncs told it.
    if (!data.readOuts.empty() && !data.readOuts.back().received.isValid()) {
        // Must come after the sort, or another read-out would be asked about. The reference lets
        // ServerReceipt fill the two fields directly in the list.
        ArchivedReadOut& newest = data.readOuts.back();
        if (!store.ServerReceipt(machine.serial, newest.Ref(), newest.received,
                                 newest.receivedBy)) {
            // Without a receipt both fields are put back to empty, so that nothing left in them
            // can pass the isValid test that prints the witness line.
            newest.received = QDateTime();
            newest.receivedBy.clear();
        }
    }
    return data;
}

QString DayTotalsText(const DayTotals& t, const QLocale& locale) {
    // The number after nullptr just selects the plural form in the translation; the visible
    // figures come from arg in the regional format.
    const QString sum =
        ReportText::tr("Summe: %1 Kastrationen an %2 Tagen", nullptr, int(t.counted))
            .arg(Number(locale, t.counted), Number(locale, t.days));
    // The channel split belongs to the single records, which is why the mixed sentence below puts
    // it in brackets behind their count and not behind the sum.
    QString channels =
        ReportText::tr("links %1, rechts %2, Mitte %3")
            .arg(Number(locale, t.left), Number(locale, t.right), Number(locale, t.middle));
    // Castrations without a channel are named when there are some, so that the split does not seem
    // to miss them.
    if (t.withoutChannel > 0) {
        channels += QStringLiteral(", ") +
                    ReportText::tr("ohne Kanal %1").arg(Number(locale, t.withoutChannel));
    }
    // With 150 counted on 12 days, 120 from records and 30 from counters, the text reads "Summe:
    // 150 Kastrationen an 12 Tagen: 120 aus Einzelaufzeichnungen (…), 30 aus Tageszählern". With
    // nothing from counters the split in brackets directly follows the sum.
    QString text =
        t.fromDaily == 0
            ? sum + QStringLiteral(" (") + channels + u')'
            : ReportText::tr("%1: %2 aus Einzelaufzeichnungen (%3), %4 aus Tageszählern")
                  .arg(sum, Number(locale, t.fromRecords), channels, Number(locale, t.fromDaily));
    if (t.unreadable > 0) {
        text +=
            QStringLiteral("; ") + ReportText::tr("dazu %1 nicht lesbare Aufzeichnungen des Geräts",
                                                  nullptr, int(t.unreadable))
                                       .arg(Number(locale, t.unreadable));
    }
    return text;
}

QString ArchiveReportHtml(const ArchiveReportData& data, const QLocale& locale) {
    QString html;
    // A rough estimate that saves repeated growing, not a limit: 365 days reserve 365 * 260 + 8192
    // = 103092 characters, and the string still grows if it needs more.
    html.reserve(int(data.days.size()) * 260 + 8192);
    html += QStringLiteral("<html><body><h2>") +
            Escaped(ReportText::tr("Nachweis der Kastrationen")) + QStringLiteral("</h2>");
    // The warnings stand above all figures, so that a reader meets them before any number. The
    // report goes on after them in full.
    if (!data.chainIntact) {
        QStringList findings;
        for (const QString& line : data.chainFindings) {
            findings << Escaped(line.trimmed());
        }
        html += QStringLiteral("<p><b>") + Escaped(ChainBrokenReportMessage(data)) +
                QStringLiteral("</b><br>") + findings.join(QStringLiteral("<br>")) +
                QStringLiteral("</p>");
    }
    if (data.days.empty()) {
        html += QStringLiteral("<p><b>") + Escaped(EmptyPeriodReportMessage(data, locale)) +
                QStringLiteral("</b></p>");
    }
    html += QStringLiteral("<table cellpadding=\"1\">");
    // Appends straight to the HTML through the captured reference, so the order of the calls is
    // the order of the lines, and they must run before the table is closed.
    const auto headLine = [&](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><td>") + Escaped(name) + QStringLiteral("</td><td><b>") +
                Escaped(value) + QStringLiteral("</b></td></tr>");
    };
    headLine(ReportText::tr("Betrieb:"), data.farm.isEmpty() ? QStringLiteral("–") : data.farm);
    headLine(ReportText::tr("Geräte Seriennummer:"), data.serial);
    headLine(
        ReportText::tr("Zeitraum:"),
        ReportText::tr("%1 bis %2").arg(FullDate(data.from, locale), FullDate(data.to, locale)));
    headLine(ReportText::tr("Erstellt:"),
             ReportText::tr("%1 auf %2 von %3")
                 .arg(ReportTimeText(data.created, locale), data.computer, data.user));
    headLine(ReportText::tr("Aufzeichnungen im Archiv:"),
             ReportText::tr("%1 bis %2")
                 .arg(FullDate(data.firstRecord, locale), FullDate(data.lastRecord, locale)));
    // Summed once and used for both the sentence above the chart and the last line of the table,
    // so the two cannot differ.
    const DayTotals total = SumDays(data.days);
    // The picture is named here but not contained; whoever loads this HTML into a document has to
    // register it under the same name beforehand.
    html += QStringLiteral("</table><p>") + Escaped(DayTotalsText(total, locale)) +
            QStringLiteral("</p><p><img src=\"%1\"></p>").arg(ChartResource);

    html +=
        QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>") +
        Head(ReportText::tr("Datum"), false, 13) + Head(ReportText::tr("Kastrationen"), true, 14) +
        Head(ReportText::tr("links"), true, 7) + Head(ReportText::tr("rechts"), true, 7) +
        Head(ReportText::tr("Mitte"), true, 7) + Head(ReportText::tr("Tageszähler"), true, 13) +
        Head(ReportText::tr("Quelle"), false, 21) +
        Head(ReportText::tr("Bemerkungen / Komplikationen"), false, 18) +
        QStringLiteral("</tr></thead>");
    // Walks the days month by month: "month" stays on the first day while "end" runs to the first
    // day of another month. With 30 January, 31 January and 2 February, two rows and the January
    // sum are written before February starts. The days must be sorted by date, or a month would
    // get several sums. Comparing the year as well keeps the same month of two years apart.
    for (auto month = data.days.begin(); month != data.days.end();) {
        auto end = month;
        while (end != data.days.end() && end->date.year() == month->date.year() &&
               end->date.month() == month->date.month()) {
            const ArchivedDay& day = *end;
            // A day without single records has a count but no channels. It shows dashes there,
            // since zeros would claim that no channel was used.
            const bool channels = day.castrations.has_value();
            const QString none = QStringLiteral("–");
            html += QStringLiteral("<tr>") + Cell(FullDate(day.date, locale), false) +
                    Cell(Number(locale, day.Counted()), true) +
                    Cell(channels ? Number(locale, day.left) : none, true) +
                    Cell(channels ? Number(locale, day.right) : none, true) +
                    Cell(channels ? Number(locale, day.middle) : none, true) +
                    Cell(DailyText(day, locale), true) +
                    Cell(day.unreadable.empty() ? DaySourceName(day.source)
                                                : DaySourceName(day.source) + QStringLiteral("; ") +
                                                      UnreadableText(day.unreadable),
                         false) +
                    QStringLiteral("<td>") + ComplicationsCell(day) + QStringLiteral("</td></tr>");
            // The inner loop takes at least one day, as the first one matches its own month, so
            // the outer loop moves forward on each pass.
            ++end;
        }
        html += SumRow(locale.toString(month->date, QStringLiteral("MMMM yyyy")),
                       SumDays(month, end), locale);
        month = end;
    }
    // For an empty period this is the table's single row below the heading.
    html += SumRow(ReportText::tr("ganzer Zeitraum"), total, locale) + QStringLiteral("</table>");
    html += DutiesPart(data, locale);
    html += ReviewPart(data, locale);

    const QString readOutsTitle = ReportText::tr("Auslesungen, auf denen der Nachweis beruht");
    html += QStringLiteral("<h3>") + Escaped(readOutsTitle) + QStringLiteral("</h3>");
    if (data.readOuts.empty()) {
        html += QStringLiteral("<p>") + Escaped(ReportText::tr("Keine.")) + QStringLiteral("</p>");
    } else {
        html += QStringLiteral(
                    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                    "width=\"100%\"><thead><tr>") +
                Head(ReportText::tr("Nr."), true, 4) +
                Head(ReportText::tr("Ausgelesen am"), false, 13) +
                Head(ReportText::tr("Geräteuhr"), false, 13) +
                Head(ReportText::tr("Aufzeichnungen"), false, 20) +
                Head(ReportText::tr("im Gerät"), true, 9) + Head(ReportText::tr("neu"), true, 7) +
                Head(ReportText::tr("berichtigt"), true, 10) +
                Head(ReportText::tr("Rechner, Benutzer"), false, 15) +
                Head(ReportText::tr("Version"), false, 9) + QStringLiteral("</tr></thead>");
        for (const ArchivedReadOut& a : data.readOuts) {
            const ReadOut& r = a.readOut;
            html += QStringLiteral("<tr>") + Cell(Number(locale, a.sequence), true) +
                    Cell(ReportTimeText(r.pcTime, locale), false) +
                    Cell(ReportTimeText(r.deviceTime, locale), false) +
                    Cell(ReadOutLogName(r.log), false) + Cell(Number(locale, r.held), true) +
                    Cell(Number(locale, r.added), true) + Cell(Number(locale, r.corrected), true) +
                    Cell(r.computer + QStringLiteral(", ") + r.user, false) +
                    Cell(r.toolVersion, false) + QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        // The newest read-out of each chain the report rests on: one per laptop.
        std::map<QString, const ArchivedReadOut*> newest;
        for (const ArchivedReadOut& a : data.readOuts) {
            // A new origin starts with a null pointer, which the test below replaces. The highest
            // sequence wins and not the last place in the list, because the list follows the
            // clocks of the computers. Numbers 3 and 5 of one laptop and 2 of another leave 5 and
            // 2. The pointers refer to data.readOuts, which stays unchanged here.
            const ArchivedReadOut*& held = newest[a.origin];
            if (!held || a.sequence > held->sequence) {
                held = &a;
            }
        }
        html += QStringLiteral("<p>");
        // The list is not empty in this branch, so there is at least one chain; a single one needs
        // no computer or user beside its checksum.
        if (newest.size() == 1) {
            const ArchivedReadOut& a = *newest.begin()->second;
            html +=
                Escaped(
                    ReportText::tr("Prüfsumme (SHA-256) der Auslesung Nr. %1:").arg(a.sequence)) +
                QStringLiteral("<br><tt>") + Escaped(LinkText(a.link)) + QStringLiteral("</tt>");
        } else {
            html += Escaped(
                ReportText::tr("Prüfsummen (SHA-256) der neuesten Auslesung jedes Rechners:"));
            // The map is ordered by origin, so the same data gives the same order of checksums in
            // each report.
            for (const auto& [origin, a] : newest) {
                html += QStringLiteral("<br>") +
                        Escaped(ReportText::tr("Nr. %1, Rechner %2, Benutzer %3:")
                                    .arg(QString::number(a->sequence), a->readOut.computer,
                                         a->readOut.user)) +
                        QStringLiteral(" <tt>") + Escaped(LinkText(a->link)) +
                        QStringLiteral("</tt>");
            }
        }
        // The practice's server as the witness of the newest read-out: when it took it by its
        // own clock, and the role that sent it.
        if (const ArchivedReadOut& a = data.readOuts.back(); a.received.isValid()) {
            // The time of receipt is converted to local time, so that it can be read beside the
            // other times of the report.
            html +=
                QStringLiteral("<br>") +
                Escaped(ReportText::tr("Auslesung Nr. %1: beim Archiv-Server eingegangen am %2"
                                       " (Rolle %3)")
                            .arg(QString::number(a.sequence),
                                 ReportTimeText(a.received.toLocalTime(), locale), a.receivedBy));
        }
        // Both occurrences of %1 are filled by the one arg call, so the two commands name the same
        // serial number.
        html += QStringLiteral("</p><p>") +
                Escaped(ReportText::tr("Die Prüfsumme verkettet diese Auslesung mit ihren "
                                       "Aufzeichnungen und allen früheren Auslesungen des Geräts. "
                                       "\"kv4100-cli archive verify %1\" prüft das Archiv; "
                                       "\"kv4100-cli archive readouts %1\" zeigt die Prüfsummen "
                                       "zum Vergleich.")
                            .arg(data.serial)) +
                QStringLiteral("</p>");
    }

    if (data.detail) {
        html += DetailPart(data, locale);
    }

    const QString line = QStringLiteral("_______________________________________");
    // The empty paragraphs leave room for signing above the lines; the document's closing tags are
    // part of this last piece.
    html +=
        QStringLiteral(
            "<p></p><p></p><p></p><p></p><p></p><table width=\"100%\" cellpadding=\"4\"><tr><td>") +
        line + QStringLiteral("</td><td>") + line + QStringLiteral("</td></tr><tr><td>") +
        Escaped(ReportText::tr("Ort, Datum, Unterschrift des Anwenders")) +
        QStringLiteral("</td><td>") +
        Escaped(ReportText::tr("Ort, Datum, Unterschrift des Betriebsinhabers")) +
        QStringLiteral("</td></tr></table></body></html>");
    return html;
}

QByteArray ArchiveReportPdf(const ArchiveReportData& data, const QLocale& locale) {
    const ReportFrame frame{ReportText::tr("Nachweis der Kastrationen") + u' ' + data.serial,
                            Header(data, locale), ReportFooter(data.created, locale)};
    return ReportPdf(frame, [&](QTextDocument& document, double width) {
        // The chart as a picture of the body's width; the document sizes pictures in pixels of
        // a 96 dpi screen and scales them to the writer.
        const double point = ReportDpi / 72.0;
        // The chart gets one pixel per dot of the body's width, so a width of 2000 gives 2000 by
        // 680 pixels.
        QImage chart(QSize(int(width), int(width * ChartAspect)), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it has to be filled before anything is drawn on
        // it.
        chart.fill(Qt::white);
        {
            // The painter lives in its own block so that it has let go of the image before the
            // image is changed and handed to the document.
            QPainter painter(&chart);
            painter.setRenderHint(QPainter::Antialiasing);
            // The lowest four percent of the picture stay white as a gap to what follows, and the
            // chart's text is set at nine tenths of the body size.
            PaintDayChart(painter, QRectF(0, 0, chart.width(), chart.height() * 0.96), data.days,
                          data.from, data.to, locale, ReportBodyPoints * point * 0.9);
        }
        // Makes the document see the picture at its size on a 96 dpi screen while it keeps all its
        // pixels. Were ReportDpi 300, the ratio would be 3.125 and 2000 pixels would count as 640.
        chart.setDevicePixelRatio(double(ReportDpi) / 96.0);
        // The picture has to be registered before setHtml, so that it is there when the document
        // resolves the image's name.
        document.addResource(QTextDocument::ImageResource, QUrl(ChartResource), chart);
        document.setHtml(ArchiveReportHtml(data, locale));
    });
}

bool WriteArchiveReportPdf(const QString& path, const ArchiveReportData& data,
                           const QLocale& locale, QString* error) {
    // The PDF is complete in memory before the file is touched; the result and the error text are
    // those of SaveFileBytes.
    return SaveFileBytes(path, ArchiveReportPdf(data, locale), error);
}

QString HandoverNotNotedMessage(const QString& why) {
    return ReportText::tr(
               "Der Nachweis ist gespeichert, die Übergabe an den Betrieb ist aber nicht im "
               "Archiv vermerkt: %1")
        .arg(why);
}

// The first reason that applies is returned, so the order matters: a broken chain in a period
// without days is reported as ChainBroken, and without a farm neither is looked at.
HandoverDecision DecideHandover(const ArchiveReportData& data) {
    if (data.farm.isEmpty()) {
        return HandoverDecision::NoFarm;
    }
    if (!data.chainIntact) {
        return HandoverDecision::ChainBroken;
    }
    if (data.days.empty()) {
        return HandoverDecision::EmptyPeriod;
    }
    return HandoverDecision::Handover;
}

QString ChainBrokenReportMessage(const ArchiveReportData& data) {
    return ReportText::tr(
               "Beweiskette gebrochen: Das Archiv wurde nachträglich geändert. Dieser Bericht ist "
               "kein Nachweis und keine Übergabe an den Betrieb; \"kv4100-cli archive verify %1\" "
               "nennt, was nicht stimmt.")
        .arg(data.serial);
}

QString EmptyPeriodReportMessage(const ArchiveReportData& data, const QLocale& locale) {
    return ReportText::tr(
               "Im Zeitraum %1 bis %2 liegen keine Aufzeichnungen; der Bericht ist keine Übergabe "
               "an den Betrieb.")
        .arg(FullDate(data.from, locale), FullDate(data.to, locale));
}

ArchiveOutcome RecordHandover(ArchiveStore& store, const ArchiveReportData& data) {
    // The decision is made again here and not left to the caller, so that a report that is no
    // handover cannot be entered as one. The caller then gets a default outcome and the store is
    // not called.
    if (DecideHandover(data) != HandoverDecision::Handover) {
        return {};
    }
    Handover h;
    h.serial = data.serial;
    h.farm = data.farm;
    h.from = data.from;
    h.to = data.to;
    // Period, time, user and computer are copied from the report's data, so the entry describes
    // the report as made, even if it is recorded later.
    h.created = data.created;
    h.user = data.user;
    h.computer = data.computer;
    if (!data.readOuts.empty()) {
        // Ties the handover to the newest read-out by time. The origin is stored with the number
        // because each laptop numbers its own chain. Without read-outs these fields keep their
        // defaults.
        h.readOut = data.readOuts.back().sequence;
        h.link = data.readOuts.back().link;
        h.readOutOrigin = data.readOuts.back().origin;
    }
    return store.AddHandover(h);
}

}  // namespace kv4100
