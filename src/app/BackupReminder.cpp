/*
 * Decides by early returns whether a backup message is due, and builds its text in the given
 * locale.
 */
#include "app/BackupReminder.h"

#include <QCoreApplication>

namespace kv4100 {
namespace {

// Gives the free function a tr() whose translation context is BackupReminder.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(BackupReminder)
};

}  // namespace

std::optional<QString> BackupReminder(const std::optional<QDateTime>& lastBackup,
                                      const QDateTime& now, bool holdsRecords, bool serverSet,
                                      const QLocale& locale) {
    if (serverSet) {
        return std::nullopt;
    }
    if (!lastBackup) {
        if (!holdsRecords) {
            return std::nullopt;
        }
        return Text::tr(
            "Das Archiv ist noch nie gesichert worden; es ist der einzige Nachweis "
            "der Kastrationen. „Archiv sichern …“ legt eine geprüfte Kopie ab, etwa "
            "auf einem USB-Stick.");
    }
    // Calendar dates are counted, not hours: a backup of 1 March gives 30 days on 31 March and no
    // message, but 31 days and a message on 1 April. A backup dated after `now` gives a negative
    // count and stays silent.
    const qint64 days = lastBackup->date().daysTo(now.date());
    if (days <= BackupDueAfterDays) {
        return std::nullopt;
    }
    return Text::tr(
               "Das Archiv ist seit %1 Tagen nicht gesichert worden (zuletzt am %2). "
               "„Archiv sichern …“ legt eine geprüfte Kopie ab.")
        .arg(locale.toString(days), locale.toString(lastBackup->date(), QLocale::ShortFormat));
}

}  // namespace kv4100
