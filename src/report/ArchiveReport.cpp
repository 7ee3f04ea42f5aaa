#include "report/ArchiveReport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/TextFile.h"
#include "core/Version.h"
#include "report/DayBuckets.h"
#include "report/ReportChart.h"

namespace kv4100 {
namespace {

// The report speaks the window's language; its numbers and dates follow the regional format.
struct ReportText {
    Q_DECLARE_TR_FUNCTIONS(ArchiveReport)
};

constexpr int Dpi = 300;
constexpr qreal BodyPoints = 8;
constexpr qreal MarginPoints = 7.5;  // header and footer
// The chart's height against its width.
constexpr qreal ChartAspect = 0.34;
const QString ChartResource = QStringLiteral("kv4100-chart");

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString Number(const QLocale& locale, int64_t value) {
    return locale.toString(qlonglong(value));
}

QString Cell(const QString& text, bool number, bool bold = false) {
    const QString content = bold ? QStringLiteral("<b>%1</b>").arg(Escaped(text)) : Escaped(text);
    return (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + content +
           QStringLiteral("</td>");
}

QString Head(const QString& text, bool number, int percent) {
    return QStringLiteral("<th align=\"%1\" width=\"%2%\">")
               .arg(number ? QStringLiteral("right") : QStringLiteral("left"))
               .arg(percent) +
           Escaped(text) + QStringLiteral("</th>");
}

QString TimeText(const QDateTime& time, const QLocale& locale) {
    return time.isValid() ? FullDate(time.date(), locale) + u' ' +
                                time.time().toString(QStringLiteral("HH:mm:ss"))
                          : QStringLiteral("–");
}

QString DailyText(const ArchivedDay& day, const QLocale& locale) {
    if (!day.dailyRecord) {
        return QStringLiteral("–");
    }
    return day.daily ? Number(locale, *day.daily) : ReportText::tr("unbekannt");
}

// A subtotal or total line of the day table: what it sums stands where the days' sources do.
QString SumRow(const QString& what, const DayTotals& t, const QLocale& locale) {
    return QStringLiteral("<tr>") + Cell(ReportText::tr("Summe"), false, true) +
           Cell(Number(locale, t.counted), true, true) + Cell(Number(locale, t.left), true, true) +
           Cell(Number(locale, t.right), true, true) + Cell(Number(locale, t.middle), true, true) +
           Cell(QString(), false) + QStringLiteral("<td colspan=\"2\"><b>") + Escaped(what) +
           QStringLiteral("</b></td></tr>");
}

QString Header(const ArchiveReportData& data, const QLocale& locale) {
    QString text = ReportText::tr("Nachweis der Kastrationen, Gerät %1, %2 bis %3")
                       .arg(data.serial, FullDate(data.from, locale), FullDate(data.to, locale));
    if (!data.farm.isEmpty()) {
        text += QStringLiteral(", ") + ReportText::tr("Betrieb: %1").arg(data.farm);
    }
    return text;
}

// A block of several lines that a page break divides would be drawn on both pages: the clip
// hides each page's other part, but the PDF would hold its text twice. Such a block starts on
// the next page instead (in a table, its whole row does), and so does a heading that would
// stand alone at the foot of a page.
void KeepBlocksWhole(QTextDocument& document, qreal pageHeight) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto pageOf = [pageHeight](qreal y) { return int(std::floor(y / pageHeight)); };
    document.pageCount();  // lays the whole document out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        const bool divided = block.layout() && block.layout()->lineCount() > 1 &&
                             pageOf(rect.top()) != pageOf(rect.bottom() - 0.5);
        const QTextBlock next = block.next();
        const bool alone =
            block.blockFormat().headingLevel() > 0 && next.isValid() &&
            pageOf(layout->blockBoundingRect(next).bottom() - 0.5) > pageOf(rect.bottom() - 0.5);
        if (!divided && !alone) {
            continue;
        }
        QTextCursor cursor(block);
        if (QTextTable* table = cursor.currentTable()) {
            const qreal down = (pageOf(rect.top()) + 1) * pageHeight - rect.top();
            const int row = table->cellAt(cursor).row();
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                format.setTopPadding(format.topPadding() + down);
                cell.setFormat(format);
            }
        } else {
            QTextBlockFormat format = cursor.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
        }
        document.pageCount();
    }
}

}  // namespace

ArchiveReportData GatherArchiveReport(ArchiveStore& store, const ArchivedMachine& machine,
                                      const QString& farm, QDate from, QDate to,
                                      const QDateTime& created) {
    ArchiveReportData data;
    data.serial = machine.serial;
    data.farm = farm;
    data.from = from;
    data.to = to;
    data.created = created;
    data.computer = ThisComputer();
    data.user = ThisUser();
    data.firstRecord = machine.first;
    data.lastRecord = machine.last;
    data.days = ArchiveDays(store, machine.serial, from, to);
    const std::vector<ReadOutRef> used = store.ReadOutsOfPeriod(machine.serial, from, to);
    for (const ArchivedReadOut& r : store.ReadOuts(machine.serial)) {
        if (std::binary_search(used.begin(), used.end(), r.Ref())) {
            data.readOuts.push_back(r);
        }
    }
    // Read-outs of several laptops in the order they were made; each chain keeps its own.
    std::stable_sort(data.readOuts.begin(), data.readOuts.end(),
                     [](const ArchivedReadOut& a, const ArchivedReadOut& b) {
                         return a.readOut.pcTime.toMSecsSinceEpoch() <
                                b.readOut.pcTime.toMSecsSinceEpoch();
                     });
    return data;
}

QString DayTotalsText(const DayTotals& t, const QLocale& locale) {
    const QString sum =
        ReportText::tr("Summe: %1 Kastrationen an %2 Tagen", nullptr, int(t.counted))
            .arg(Number(locale, t.counted), Number(locale, t.days));
    QString channels =
        ReportText::tr("links %1, rechts %2, Mitte %3")
            .arg(Number(locale, t.left), Number(locale, t.right), Number(locale, t.middle));
    if (t.withoutChannel > 0) {
        channels += QStringLiteral(", ") +
                    ReportText::tr("ohne Kanal %1").arg(Number(locale, t.withoutChannel));
    }
    if (t.fromDaily == 0) {
        return sum + QStringLiteral(" (") + channels + u')';
    }
    return ReportText::tr("%1: %2 aus Einzelaufzeichnungen (%3), %4 aus Tageszählern")
        .arg(sum, Number(locale, t.fromRecords), channels, Number(locale, t.fromDaily));
}

QString ArchiveReportHtml(const ArchiveReportData& data, const QLocale& locale) {
    QString html;
    html.reserve(int(data.days.size()) * 260 + 8192);
    html += QStringLiteral("<html><body><h2>") +
            Escaped(ReportText::tr("Nachweis der Kastrationen")) +
            QStringLiteral("</h2><table cellpadding=\"1\">");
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
                 .arg(TimeText(data.created, locale), data.computer, data.user));
    headLine(ReportText::tr("Aufzeichnungen im Archiv:"),
             ReportText::tr("%1 bis %2")
                 .arg(FullDate(data.firstRecord, locale), FullDate(data.lastRecord, locale)));
    const DayTotals total = SumDays(data.days);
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
    for (auto month = data.days.begin(); month != data.days.end();) {
        auto end = month;
        while (end != data.days.end() && end->date.year() == month->date.year() &&
               end->date.month() == month->date.month()) {
            const ArchivedDay& day = *end;
            const bool channels = day.castrations.has_value();
            const QString none = QStringLiteral("–");
            html += QStringLiteral("<tr>") + Cell(FullDate(day.date, locale), false) +
                    Cell(Number(locale, day.Counted()), true) +
                    Cell(channels ? Number(locale, day.left) : none, true) +
                    Cell(channels ? Number(locale, day.right) : none, true) +
                    Cell(channels ? Number(locale, day.middle) : none, true) +
                    Cell(DailyText(day, locale), true) + Cell(DaySourceName(day.source), false) +
                    Cell(day.note ? day.note->text : QString(), false) + QStringLiteral("</tr>");
            ++end;
        }
        html += SumRow(locale.toString(month->date, QStringLiteral("MMMM yyyy")),
                       SumDays(month, end), locale);
        month = end;
    }
    html += SumRow(ReportText::tr("ganzer Zeitraum"), total, locale) + QStringLiteral("</table>");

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
                    Cell(TimeText(r.pcTime, locale), false) +
                    Cell(TimeText(r.deviceTime, locale), false) +
                    Cell(ReadOutLogName(r.log), false) + Cell(Number(locale, r.held), true) +
                    Cell(Number(locale, r.added), true) + Cell(Number(locale, r.corrected), true) +
                    Cell(r.computer + QStringLiteral(", ") + r.user, false) +
                    Cell(r.toolVersion, false) + QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        // The newest read-out of each chain the report rests on: one per laptop.
        std::map<QString, const ArchivedReadOut*> newest;
        for (const ArchivedReadOut& a : data.readOuts) {
            const ArchivedReadOut*& held = newest[a.origin];
            if (!held || a.sequence > held->sequence) {
                held = &a;
            }
        }
        html += QStringLiteral("<p>");
        if (newest.size() == 1) {
            const ArchivedReadOut& a = *newest.begin()->second;
            html +=
                Escaped(
                    ReportText::tr("Prüfsumme (SHA-256) der Auslesung Nr. %1:").arg(a.sequence)) +
                QStringLiteral("<br><tt>") + Escaped(LinkText(a.link)) + QStringLiteral("</tt>");
        } else {
            html += Escaped(
                ReportText::tr("Prüfsummen (SHA-256) der neuesten Auslesung jedes Rechners:"));
            for (const auto& [origin, a] : newest) {
                html += QStringLiteral("<br>") +
                        Escaped(ReportText::tr("Nr. %1, Rechner %2, Benutzer %3:")
                                    .arg(QString::number(a->sequence), a->readOut.computer,
                                         a->readOut.user)) +
                        QStringLiteral(" <tt>") + Escaped(LinkText(a->link)) +
                        QStringLiteral("</tt>");
            }
        }
        html += QStringLiteral("</p><p>") +
                Escaped(ReportText::tr("Die Prüfsumme verkettet diese Auslesung mit ihren "
                                       "Aufzeichnungen und allen früheren Auslesungen des Geräts. "
                                       "\"kv4100-cli archive verify %1\" prüft das Archiv; "
                                       "\"kv4100-cli archive readouts %1\" zeigt die Prüfsummen "
                                       "zum Vergleich.")
                            .arg(data.serial)) +
                QStringLiteral("</p>");
    }

    const QString line = QStringLiteral("_______________________________________");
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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 10, 14, 10), QPageLayout::Millimeter);
    writer.setResolution(Dpi);
    writer.setTitle(ReportText::tr("Nachweis der Kastrationen") + u' ' + data.serial);
    writer.setCreator(ReportText::tr("Kestrivon4100 Servicewerkzeug"));

    const QRect paintRect = writer.pageLayout().paintRectPixels(Dpi);
    const qreal width = paintRect.width();
    const qreal height = paintRect.height();
    const qreal point = Dpi / 72.0;
    const qreal marginHeight = MarginPoints * point * 2.2;
    const qreal bodyHeight = height - 2 * marginHeight;

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    QFont font = document.defaultFont();
    font.setPointSizeF(BodyPoints);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    // The chart as a picture of the body's width; the document sizes pictures in pixels of a
    // 96 dpi screen and scales them to the writer.
    QImage chart(QSize(int(width), int(width * ChartAspect)), QImage::Format_RGB32);
    chart.fill(Qt::white);
    {
        QPainter painter(&chart);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintDayChart(painter, QRectF(0, 0, chart.width(), chart.height() * 0.96), data.days,
                      data.from, data.to, locale, BodyPoints * point * 0.9);
    }
    const qreal toScreen = 96.0 / writer.logicalDpiX();
    chart.setDevicePixelRatio(1.0 / toScreen);
    document.addResource(QTextDocument::ImageResource, QUrl(ChartResource), chart);
    document.setHtml(ArchiveReportHtml(data, locale));
    document.setPageSize(QSizeF(width, bodyHeight));
    KeepBlocksWhole(document, bodyHeight);
    const int pages = document.pageCount();

    QPainter painter(&writer);
    QFont small = font;
    small.setPointSizeF(MarginPoints);
    const QString header = Header(data, locale);
    const QString footer =
        ReportText::tr("Erstellt am %1 mit Kestrivon4100 Servicewerkzeug %2")
            .arg(TimeText(data.created, locale), QString::fromLatin1(VersionNumber));
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QRectF top(0, 0, width, marginHeight * 0.7);
        const QString pageText = ReportText::tr("Seite %1 von %2").arg(page + 1).arg(pages);
        // A long farm name gives way to the page number.
        const QFontMetricsF metrics(small, &writer);
        painter.drawText(
            top, Qt::AlignLeft | Qt::AlignTop,
            metrics.elidedText(header, Qt::ElideRight,
                               width - metrics.horizontalAdvance(pageText) - metrics.height()));
        painter.drawText(top, Qt::AlignRight | Qt::AlignTop, pageText);
        painter.drawLine(QPointF(0, marginHeight * 0.7), QPointF(width, marginHeight * 0.7));
        painter.drawText(QRectF(0, height - marginHeight * 0.6, width, marginHeight * 0.6),
                         Qt::AlignLeft | Qt::AlignBottom, footer);
        painter.save();
        painter.translate(0, marginHeight - page * bodyHeight);
        document.drawContents(&painter, QRectF(0, page * bodyHeight, width, bodyHeight));
        painter.restore();
    }
    painter.end();
    return bytes;
}

bool WriteArchiveReportPdf(const QString& path, const ArchiveReportData& data,
                           const QLocale& locale, QString* error) {
    return SaveFileBytes(path, ArchiveReportPdf(data, locale), error);
}

QString HandoverNotNotedMessage(const QString& why) {
    return ReportText::tr(
               "Der Nachweis ist gespeichert, die Übergabe an den Betrieb ist aber nicht im "
               "Archiv vermerkt: %1")
        .arg(why);
}

ArchiveOutcome RecordHandover(ArchiveStore& store, const ArchiveReportData& data) {
    if (data.farm.isEmpty()) {
        return {};
    }
    Handover h;
    h.serial = data.serial;
    h.farm = data.farm;
    h.from = data.from;
    h.to = data.to;
    h.created = data.created;
    h.user = data.user;
    h.computer = data.computer;
    if (!data.readOuts.empty()) {
        h.readOut = data.readOuts.back().sequence;
        h.link = data.readOuts.back().link;
        h.readOutOrigin = data.readOuts.back().origin;
    }
    return store.AddHandover(h);
}

}  // namespace kv4100
