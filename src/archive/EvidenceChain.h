#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <cstdint>
#include <vector>

#include "archive/ReadOut.h"

namespace kv4100 {

// A castration record as the archive stores it: its key columns and its body.
struct StoredCastration {
    QString datumZeit;  // "2024-03-07 08:00:00", the device's own digits
    int64_t nummer = 0;
    int64_t kanal = 0;
    QByteArray body;  // the 24 bytes the device sent
};

// A version of a daily record as the archive stores it.
struct StoredDaily {
    QString datum;  // "2024-03-07"
    int64_t nummer = 0;
    int64_t zstand = 0;
    int64_t anzahl = 0;
    bool anzahlKnown = false;
    QByteArray body;  // the 16 bytes the device sent
};

// A record the device held that could not be read, as the archive stores it: which log, the
// number it is named by, the day it is listed under and the device's bytes.
struct StoredUnreadable {
    QString log;  // "castrations" or "daily", as ReadOutLogText() writes the log
    int64_t nummer = 0;
    QString datum;  // "2024-03-07", "" for none
    QByteArray body;
};

// The link of one read-out in its machine's chain: SHA-256 over these bytes, in this order.
//
//   "kv4100 read-out 1"                 17 ASCII bytes, the layout's name and version
//   previous link                       32 bytes: the link of the machine's read-out before;
//                                       32 zero bytes for its first read-out
//   T serial, I sequence, T pc time, T device time, T computer, T user, T tool version, T log,
//   I held, I added, I corrected        the read-out's own fields, as ReadOutPcTimeText(),
//                                       ReadOutDeviceTimeText() and ReadOutLogText() write them
//   for each castration record the read-out added, ordered by date-time text, then number,
//   then channel:
//     the byte 'K', T date-time, I number, I channel, B body
//   for each daily record the read-out added or corrected, ordered by date:
//     the byte 'D', T date, I number, I counter reading, I count, I count known (1 or 0), B body
//   for each record the device held that could not be read and the read-out added, ordered by
//   log, then number:
//     the byte 'U', T log, I number, T day, B body
//   (a read-out without such records ends with its daily records, as read-outs always did)
//
// T is a text: its UTF-8 byte count as 4 bytes big-endian, then those bytes. I is an integer as
// 8 bytes big-endian two's complement. B is a byte string: its length as 4 bytes big-endian,
// then the bytes. Records are fed in the order above; the class does not sort them.
//
// A store computes the link when it records a read-out and keeps it beside the read-out; anyone
// holding the stored fields and records can compute it again and compare.
class ReadOutDigest {
  public:
    static constexpr int LinkSize = 32;

    ReadOutDigest(const QByteArray& previousLink, const QString& serial, int sequence,
                  const ReadOut& readOut);

    void AddCastration(const StoredCastration& record);
    void AddDaily(const StoredDaily& record);
    void AddUnreadable(const StoredUnreadable& record);
    QByteArray Link();

  private:
    void Text(const QString& text);
    void Integer(int64_t value);
    void Bytes(const QByteArray& bytes);

    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// The previous link of a machine's first read-out.
QByteArray FirstPreviousLink();

// A link as people compare it: 64 hex digits in groups of eight.
QString LinkText(const QByteArray& link);

// The link of a read-out whose records are all at hand, in the order given above.
QByteArray ReadOutLink(const QByteArray& previousLink, const QString& serial, int sequence,
                       const ReadOut& readOut, const std::vector<StoredCastration>& castrations,
                       const std::vector<StoredDaily>& daily,
                       const std::vector<StoredUnreadable>& unreadable = {});

// The order the link takes unreadable records in.
bool UnreadableBefore(const StoredUnreadable& a, const StoredUnreadable& b);

}  // namespace kv4100
