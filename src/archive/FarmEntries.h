#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace kv4100 {

// A farm entered for a machine: its reports are for that farm from then on. An archive numbers
// the entries made in it; every store keeps each entry it takes, in the order it took them, by a
// sequence of its own that nothing sent to it can set (the server's own id of the row). The
// time an entry was entered is the entering computer's word and decides nothing but whether it
// may be taken: an entry dated after the taking store's clock is refused.
struct FarmEntry {
    QString serial;
    QString farm;
    QDateTime entered;   // UTC, whole seconds; invalid for entries from before the time was kept
    QString origin;      // the archive it was entered in
    int64_t number = 0;  // its number there
    int64_t order = 0;   // the holding store's own sequence

    // The same entry, wherever it is held.
    bool SameEntry(const FarmEntry& other) const {
        return serial == other.serial && origin == other.origin && number == other.number;
    }
};

// Whether a store whose clock reads `now` takes the entry.
bool FarmEntryAcceptable(const FarmEntry& entry, const QDateTime& now);

// The entry that stands among one machine's entries in one store: the one the store took last,
// of those not dated after its clock. Nothing when there is none.
const FarmEntry* StandingFarm(const std::vector<FarmEntry>& entries, const QDateTime& now);

// Each machine's standing entry among the entries of several machines (by serial number, each
// machine's in the order taken).
std::vector<FarmEntry> StandingFarms(const std::vector<FarmEntry>& entries, const QDateTime& now);

// The entries numbered by `origin` after `after`, each once (one taken again is held twice), in
// the order they were first taken: what one store sends another.
std::vector<FarmEntry> FarmEntriesAfter(const std::vector<FarmEntry>& entries,
                                        const QString& origin, int64_t after);

// What a store whose clock reads `now` and that holds `held` of the entry's machine does with
// an entry it receives: nothing when it stands already, otherwise it takes it (it then stands),
// unless the entry is dated after the store's clock.
enum class FarmTaking { Take, AlreadyStands, Refuse };
FarmTaking TakeFarmEntry(const std::vector<FarmEntry>& held, const FarmEntry& entry,
                         const QDateTime& now);

// Why an entry was not taken, in the installed language; `store` is the taking store as the
// subject of a sentence ("das Archiv …", "der Archiv-Server …").
QString FarmEntryRefusedMessage(const FarmEntry& entry, const QString& store);

}  // namespace kv4100
