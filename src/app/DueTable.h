#pragma once

#include <QColor>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace kv4100 {

// The lists of what the archive keeps and what is due: read-only, a row chosen whole, one line
// a row.
QTableWidget* ReadOnlyTable(int columns, const QStringList& heads, QWidget* parent);

// Past due in the colour of a missing parameter row, due soon in the display's yellow.
inline const QColor PastDueColour(0xFF, 0xC0, 0xC0);
inline const QColor DueSoonColour(0xFF, 0xF1, 0xB8);

}  // namespace kv4100
