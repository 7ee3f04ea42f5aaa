#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/Provenance.h"

namespace kv4100 {

// Which log a read-out brought. An archive from before read-outs were kept gets one read-out
// per machine at its upgrade that holds every record it had.
enum class ReadOutLog { Castrations, Daily, Upgrade };

// One read-out of a machine into the archive, as the front end that merged it knows it: when
// (the PC's clock and the device's clock at that moment), where, by whom, with which version of
// the tool, which log and how many records. The front end fills the provenance and `held`; the
// store fills `added` and `corrected` with what the merge did.
struct ReadOut {
    QDateTime pcTime;      // local time with its UTC offset, whole seconds
    QDateTime deviceTime;  // the device clock's own digits (held as UTC); invalid: not heard
    QString computer;
    QString user;
    QString toolVersion;
    ReadOutLog log = ReadOutLog::Castrations;
    int held = 0;       // records the download listed
    int added = 0;      // records the archive did not hold before
    int corrected = 0;  // daily records whose count this read-out changed
};

// Which chain a read-out belongs to and its number there. Every archive records its own merges
// in a chain of its own per machine, named by the archive's origin (an id it gets when it is
// created), so that read-outs of several laptops can stand side by side in one archive.
struct ReadOutRef {
    QString origin;
    int sequence = 0;

    friend bool operator==(const ReadOutRef& a, const ReadOutRef& b) {
        return a.sequence == b.sequence && a.origin == b.origin;
    }
    friend bool operator<(const ReadOutRef& a, const ReadOutRef& b) {
        return a.origin != b.origin ? a.origin < b.origin : a.sequence < b.sequence;
    }
};

// A read-out as the archive keeps it: its place in its chain and its link.
struct ArchivedReadOut {
    QString serial;
    int sequence = 0;  // 1 for a machine's first read-out in its chain, then one up per read-out
    ReadOut readOut;
    QByteArray link;  // SHA-256 of the read-out, its records and the previous link (32 bytes)
    QString origin;   // the archive whose chain it belongs to
    // When the practice's server took it and the role that sent it, by the server's own clock and
    // word; invalid and empty in a laptop's archive and for what reached the server before it
    // kept them.
    QDateTime received;
    QString receivedBy;

    ReadOutRef Ref() const { return {origin, sequence}; }
};

// A read-out made now on this computer by this user with this version of the tool.
ReadOut ReadOutHere(const QDateTime& pcTime, ReadOutLog log);

// The stored texts of a read-out's fields. Any store keeps exactly these, because the chain is
// computed over them.
QString ReadOutPcTimeText(const QDateTime& pcTime);          // "2024-03-07T09:05:30+01:00"
QString ReadOutDeviceTimeText(const QDateTime& deviceTime);  // "2024-03-07 09:05:29" or ""
QString ReadOutLogText(ReadOutLog log);                      // "castrations", "daily", "upgrade"
QDateTime ReadOutPcTimeFromText(const QString& text);
QDateTime ReadOutDeviceTimeFromText(const QString& text);
ReadOutLog ReadOutLogFromText(const QString& text);

// The log as a person reads it, in the installed language.
QString ReadOutLogName(ReadOutLog log);

}  // namespace kv4100
