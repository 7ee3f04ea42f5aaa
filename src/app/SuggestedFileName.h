#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv4100 {

// The name a save dialog offers: what the file holds, the machine's serial number where it is
// known and when, joined by "_", e.g. "Kastrationen_41007_2026-12-16.csv". The serial number
// comes from the device, so only letters, digits and "-" of it go into the name.
QString SuggestedFileName(const QString& kind, const QString& serial, const QString& when,
                          const QString& suffix);

// A day as a file name carries it, sorting by date: "2026-12-16".
QString FileNameDay(QDate day);
// A day with hour and minute, for files made several times a day: "2026-12-16_1430".
QString FileNameMinute(const QDateTime& time);

}  // namespace kv4100
