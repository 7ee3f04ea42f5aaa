/*
 * Builds the German sentence that counts the unreadable records and names some or all by number.
 */
#include "records/FinishedDownload.h"

#include <QCoreApplication>
#include <QStringList>

namespace kv4100 {

QString UnreadableRecordsText(const std::vector<UnreadableRecord>& unreadable, int listed) {
    if (unreadable.empty()) {
        return QString();
    }
    QStringList numbers;
    for (const UnreadableRecord& r : unreadable) {
        // Tested before appending, so a limit of 0 names none.
        if (listed >= 0 && numbers.size() >= listed) {
            break;
        }
        numbers << (r.nummer > 0 ? QString::number(r.nummer) : QStringLiteral("?"));
    }
    const int count = int(unreadable.size());
    // The count passed to translate picks the plural form; arg fills in the visible number.
    QString text =
        QCoreApplication::translate("FinishedDownload",
                                    "%1 Aufzeichnungen im Gerät beschädigt: Nr. %2", nullptr, count)
            .arg(QString::number(count), numbers.join(QStringLiteral(", ")));
    // With five records and a limit of 3, this adds " und 2 weitere".
    if (numbers.size() < count) {
        const int more = count - int(numbers.size());
        text += QCoreApplication::translate("FinishedDownload", " und %1 weitere", nullptr, more)
                    .arg(more);
    }
    return text;
}

}  // namespace kv4100
