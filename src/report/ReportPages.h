#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

class QTextDocument;

namespace kv4100 {

// What every page of a report carries: the header at the top left with "Seite x von y" at the
// right and a line under them, the footer at the foot.
struct ReportFrame {
    QString title;  // the PDF's own title
    QString header;
    QString footer;
};

// The resolution the reports are laid out at, and their body text's size.
inline constexpr int ReportDpi = 300;
inline constexpr double ReportBodyPoints = 8;

// A report as an A4 PDF: `fill` writes the body into the document (the body is `width` pixels of
// ReportDpi wide), which is then laid out on pages in the frame. A block of several lines or a
// table row is never divided between two pages, and a heading never stands alone at a page's
// foot. The texts speak the installed language.
QByteArray ReportPdf(const ReportFrame& frame,
                     const std::function<void(QTextDocument& document, double width)>& fill);

// "Erstellt am 07.03.2024 09:05:30 mit Kestrivon4100 Servicewerkzeug 1.0.20612"
QString ReportFooter(const QDateTime& created, const QLocale& locale);
// A date and time as the reports write them; "–" for none.
QString ReportTimeText(const QDateTime& time, const QLocale& locale);

}  // namespace kv4100
