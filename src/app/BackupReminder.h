#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace kv4100 {

// The archive is a farm's legal proof, and without a practice's server the laptop's file is its
// only copy. How many days may pass after a backup before the status line says so.
inline constexpr int BackupDueAfterDays = 30;

// What the status line says when a backup is due: no archive server is set (the server keeps a
// second copy), and the last backup is older than BackupDueAfterDays, or there is none while the
// archive holds records. Nothing when none is due.
std::optional<QString> BackupReminder(const std::optional<QDateTime>& lastBackup,
                                      const QDateTime& now, bool holdsRecords, bool serverSet,
                                      const QLocale& locale);

}  // namespace kv4100
