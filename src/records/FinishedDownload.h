#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"

namespace kv4100 {

enum class LogKind { Daily, Castrations };

// A record the device holds but that could not be read: its body failed its check on every try
// (damaged in the device's memory), or its body is sound but its date is no calendar date. It
// is a use of the machine all the same, so it is kept with the device's bytes and named by its
// number: where its body is sound, the number it holds; otherwise the one its place in the ring
// gives (one after the readable record before it). Its day is that of the readable record before
// it in the ring (after it, for a record at the ring's start): the device wrote it no earlier.
struct UnreadableRecord {
    int32_t nummer = 0;  // 0: not known
    QByteArray body;     // as the device sent it (the last copy, where every copy broke)
    QDate day;           // invalid when no record of the download could be read
    int slot = 0;
    bool damaged = false;  // the body failed its check; otherwise only its date is unreadable

    friend bool operator==(const UnreadableRecord&, const UnreadableRecord&) = default;
};

// The end of one log's download as a value: every record the device still holds, in ring order
// from the oldest, with the slot of the ring each came from. An empty log is a finished download
// too. A day whose count is not known yet (the newest day waits for the piece counters) says so
// in its record; the session attaches the machine's serial number once the main board has
// answered for it. The records that could not be read are not among `records` (the lists and
// CSV files hold the readable ones) but beside them, in ring order.
template <typename Record>
struct FinishedDownload {
    std::vector<Record> records;
    std::vector<int> listedSlots;
    QString serial;  // empty until known
    std::vector<UnreadableRecord> unreadable;

    // Where the record from `slot` stands, or -1 when it is not listed.
    int PositionOf(int slot) const {
        for (size_t i = 0; i < listedSlots.size(); ++i) {
            if (listedSlots[i] == slot) {
                return int(i);
            }
        }
        return -1;
    }
};

using DailyDownload = FinishedDownload<DailyRecord>;
using CastrationDownload = FinishedDownload<CastrationRecord>;

// What a download's last line and the window's status line say of the records that could not
// be read: "3 Aufzeichnungen im Gerät beschädigt: Nr. 112, 907, 3001"; empty when there are
// none. At most `listed` numbers are named (all when negative), the rest counted.
QString UnreadableRecordsText(const std::vector<UnreadableRecord>& unreadable, int listed = -1);

}  // namespace kv4100
