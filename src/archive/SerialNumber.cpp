/*
 * Decides whether a text can be a machine's serial number and words the message for one that
 * cannot.
 */
#include "archive/SerialNumber.h"

#include <QCoreApplication>
#include <algorithm>

namespace kv4100 {

bool IsSerialNumber(const QString& serial) {
    // Compares with '0' to '9' because QChar::isDigit() would also take the digits of other
    // scripts.
    return !serial.isEmpty() && serial.size() <= 10 &&
           std::all_of(serial.begin(), serial.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString NotASerialNumberMessage(const QString& serial) {
    QString shown = serial;
    // Control characters would break the line the message stands on.
    for (QChar& c : shown) {
        if (c.unicode() < 32) {
            c = u' ';
        }
    }
    return QCoreApplication::translate("SerialNumber",
                                       "\"%1\" ist keine Seriennummer (nur Ziffern wie 41007).")
        .arg(shown);
}

}  // namespace kv4100
