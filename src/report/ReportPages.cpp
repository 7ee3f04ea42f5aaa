/*
 * Lays a rich-text body out on A4 pages and draws it as a PDF with a header, a page number and a
 * footer. ReportPdf sets up the writer and an empty document, lets the caller's function fill it,
 * moves blocks that a page break would cut, and only then counts the pages. The document is one
 * tall column, and each page shows the next slice of it between the two margins.
 */
#include "report/ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>

#include "core/Version.h"
#include "report/DayBuckets.h"

namespace kv4100 {
namespace {

struct PageText {
    Q_DECLARE_TR_FUNCTIONS(ReportPages)
};

constexpr qreal MarginPoints = 7.5;  // header and footer

// A block of several lines that a page break divides would be drawn on both pages: the clip
// hides each page's other part, but the PDF would hold its text twice. Such a block starts on
// the next page instead (in a table, its whole row does), and so does a heading that would
// stand alone at the foot of a page.
void KeepBlocksWhole(QTextDocument& document, qreal pageHeight) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // The half pixel taken off a bottom edge below keeps a block that ends exactly on the break on
    // its own page: with pages 1000 high, a bottom of 1000 counts as 999.5, page 0.
    const auto pageOf = [pageHeight](qreal y) { return int(std::floor(y / pageHeight)); };
    document.pageCount();  // lays the whole document out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        const bool divided = block.layout() && block.layout()->lineCount() > 1 &&
                             pageOf(rect.top()) != pageOf(rect.bottom() - 0.5);
        const QTextBlock next = block.next();
        // The heading is compared with the bottom of the next block, not its top, because a next
        // block that is divided moves down as a whole and would leave the heading behind.
        const bool alone =
            block.blockFormat().headingLevel() > 0 && next.isValid() &&
            pageOf(layout->blockBoundingRect(next).bottom() - 0.5) > pageOf(rect.bottom() - 0.5);
        if (!divided && !alone) {
            continue;
        }
        QTextCursor cursor(block);
        if (QTextTable* table = cursor.currentTable()) {
            // A page break cannot be set inside a row, so the row is pushed down by padding. With
            // pages 1000 high and a block starting at 960, each cell of the row gets 40 more on
            // top, which keeps the cells' texts level.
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
        // Laid out again at once, since the following blocks have moved and are tested at their
        // new places. Each block is handled once, so one that is longer than a page does not hold
        // up the loop.
        document.pageCount();
    }
}

}  // namespace

QString ReportTimeText(const QDateTime& time, const QLocale& locale) {
    return time.isValid() ? FullDate(time.date(), locale) + u' ' +
                                time.time().toString(QStringLiteral("HH:mm:ss"))
                          : QStringLiteral("–");
}

QString ReportFooter(const QDateTime& created, const QLocale& locale) {
    return PageText::tr("Erstellt am %1 mit Kestrivon4100 Servicewerkzeug %2")
        .arg(ReportTimeText(created, locale), QString::fromLatin1(VersionNumber));
}

QByteArray ReportPdf(const ReportFrame& frame,
                     const std::function<void(QTextDocument& document, double width)>& fill) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 10, 14, 10), QPageLayout::Millimeter);
    writer.setResolution(ReportDpi);
    writer.setTitle(frame.title);
    writer.setCreator(PageText::tr("Kestrivon4100 Servicewerkzeug"));

    const QRect paintRect = writer.pageLayout().paintRectPixels(ReportDpi);
    const qreal width = paintRect.width();
    const qreal height = paintRect.height();
    const qreal point = ReportDpi / 72.0;
    // At 300 dots per inch a point is about 4.17 pixels, so each margin strip is 7.5 * 4.17 * 2.2,
    // about 69 pixels high. The strip is taken off at the top and at the foot.
    const qreal marginHeight = MarginPoints * point * 2.2;
    const qreal bodyHeight = height - 2 * marginHeight;

    QTextDocument document;
    // Must be set before the layout: the document then turns point sizes into the writer's pixels
    // and not into those of a screen.
    document.documentLayout()->setPaintDevice(&writer);
    QFont font = document.defaultFont();
    font.setPointSizeF(ReportBodyPoints);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    fill(document, width);
    document.setPageSize(QSizeF(width, bodyHeight));
    KeepBlocksWhole(document, bodyHeight);
    // Counted after the blocks were moved, since that can add pages and the total is printed on
    // each of them.
    const int pages = document.pageCount();

    QPainter painter(&writer);
    QFont small = font;
    small.setPointSizeF(MarginPoints);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with its first page open, so only the later ones are requested.
        if (page > 0) {
            writer.newPage();
        }
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QRectF top(0, 0, width, marginHeight * 0.7);
        const QString pageText = PageText::tr("Seite %1 von %2").arg(page + 1).arg(pages);
        // A long header gives way to the page number.
        const QFontMetricsF metrics(small, &writer);
        painter.drawText(
            top, Qt::AlignLeft | Qt::AlignTop,
            metrics.elidedText(frame.header, Qt::ElideRight,
                               width - metrics.horizontalAdvance(pageText) - metrics.height()));
        painter.drawText(top, Qt::AlignRight | Qt::AlignTop, pageText);
        painter.drawLine(QPointF(0, marginHeight * 0.7), QPointF(width, marginHeight * 0.7));
        painter.drawText(QRectF(0, height - marginHeight * 0.6, width, marginHeight * 0.6),
                         Qt::AlignLeft | Qt::AlignBottom, frame.footer);
        painter.save();
        // Shifts the document so that its slice for this page begins right below the header strip;
        // the rectangle given to drawContents clips away the rest.
        painter.translate(0, marginHeight - page * bodyHeight);
        document.drawContents(&painter, QRectF(0, page * bodyHeight, width, bodyHeight));
        painter.restore();
    }
    // Ending the painter writes the closing part of the PDF into the buffer, so it has to happen
    // before the bytes are returned.
    painter.end();
    return bytes;
}

}  // namespace kv4100
