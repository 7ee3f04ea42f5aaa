/*
 * Computes the hash that ties a read-out to the one before it. The constructor feeds the layout
 * name, the previous link and the read-out's own fields, the Add methods feed one record each, and
 * Link gives the result. ReadOutLink runs these steps for records held in lists; a caller that
 * feeds a ReadOutDigest itself has to keep the same order of calls, as they all write into one
 * running hash.
 */
#include "archive/EvidenceChain.h"

#include <QStringList>

namespace kv4100 {
namespace {

// Fills from the last byte back with the lowest eight bits each time, so the result does not
// depend on the processor's byte order: 258 in 4 bytes becomes 00 00 01 02.
QByteArray BigEndian(uint64_t value, int bytes) {
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
    return out;
}

}  // namespace

QString LinkText(const QByteArray& link) {
    const QString hex = QString::fromLatin1(link.toHex());
    QStringList groups;
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        groups << hex.mid(i, 8);
    }
    return groups.join(u' ');
}

QByteArray FirstPreviousLink() {
    return QByteArray(ReadOutDigest::LinkSize, '\0');
}

ReadOutDigest::ReadOutDigest(const QByteArray& previousLink, const QString& serial, int sequence,
                             const ReadOut& readOut) {
    // The order and the set of these calls are part of the link: a field moved, added or dropped
    // gives other links than those already stored. The name and the previous link go in without a
    // length, as the layout fixes their sizes.
    hash_.addData(QByteArrayView("kv4100 read-out 1"));
    hash_.addData(previousLink);
    Text(serial);
    Integer(sequence);
    Text(ReadOutPcTimeText(readOut.pcTime));
    Text(ReadOutDeviceTimeText(readOut.deviceTime));
    Text(readOut.computer);
    Text(readOut.user);
    Text(readOut.toolVersion);
    Text(ReadOutLogText(readOut.log));
    Integer(readOut.held);
    Integer(readOut.added);
    Integer(readOut.corrected);
}

QByteArray ReadOutLink(const QByteArray& previousLink, const QString& serial, int sequence,
                       const ReadOut& readOut, const std::vector<StoredCastration>& castrations,
                       const std::vector<StoredDaily>& daily,
                       const std::vector<StoredUnreadable>& unreadable) {
    ReadOutDigest digest(previousLink, serial, sequence, readOut);
    for (const StoredCastration& record : castrations) {
        digest.AddCastration(record);
    }
    for (const StoredDaily& record : daily) {
        digest.AddDaily(record);
    }
    for (const StoredUnreadable& record : unreadable) {
        digest.AddUnreadable(record);
    }
    return digest.Link();
}

// Sorts by the log's text first, so "castrations" comes before "daily", and by number only within
// one log.
bool UnreadableBefore(const StoredUnreadable& a, const StoredUnreadable& b) {
    return a.log != b.log ? a.log < b.log : a.nummer < b.nummer;
}

void ReadOutDigest::AddCastration(const StoredCastration& record) {
    hash_.addData(QByteArrayView("K"));
    Text(record.datumZeit);
    Integer(record.nummer);
    Integer(record.kanal);
    Bytes(record.body);
}

void ReadOutDigest::AddDaily(const StoredDaily& record) {
    hash_.addData(QByteArrayView("D"));
    Text(record.datum);
    Integer(record.nummer);
    Integer(record.zstand);
    Integer(record.anzahl);
    // Hashed beside the count, so that an unknown count kept as 0 and a known count of 0 give
    // different links.
    Integer(record.anzahlKnown ? 1 : 0);
    Bytes(record.body);
}

void ReadOutDigest::AddUnreadable(const StoredUnreadable& record) {
    hash_.addData(QByteArrayView("U"));
    Text(record.log);
    Integer(record.nummer);
    Text(record.datum);
    Bytes(record.body);
}

QByteArray ReadOutDigest::Link() {
    return hash_.result();
}

void ReadOutDigest::Text(const QString& text) {
    // The length is taken after the conversion, so it counts UTF-8 bytes and not characters: "ü"
    // has length 2.
    Bytes(text.toUtf8());
}

void ReadOutDigest::Integer(int64_t value) {
    // The cast keeps the two's complement bits of a negative number: -1 goes in as eight bytes FF.
    hash_.addData(BigEndian(uint64_t(value), 8));
}

void ReadOutDigest::Bytes(const QByteArray& bytes) {
    // The length in front keeps neighbouring fields apart: without it "ab", "c" and "a", "bc"
    // would feed the same bytes and give the same link.
    hash_.addData(BigEndian(uint64_t(bytes.size()), 4));
    hash_.addData(bytes);
}

}  // namespace kv4100
