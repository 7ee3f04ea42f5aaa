/*
 * Recomputes the evidence chains of a machine from its stored records and turns the findings into
 * lines of text. CheckChain groups the read-outs by origin, sorts them by number and hands them to
 * Recompute, which makes one digest per read-out. The store then feeds its records into Recompute,
 * and only after that are the links compared and the kept counts set against the recomputed ones.
 * The store holds a read failure until it is taken, so it is cleared before reading and asked for
 * afterwards. A failure takes precedence over every finding when the lines are written.
 */
#include "archive/ChainCheck.h"

#include "archive/Claims.h"
#include "archive/DailyVersions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <array>
#include <map>
#include <memory>

namespace kv4100 {
namespace {

// Feeds each stored record to the digest of its read-out, counts the castrations per day and the
// machine's span as the records themselves give them, and checks that each claim stands for a
// held record and each day's daily versions stand where the rule puts them.
class Recompute final : public EvidenceSink {
  public:
    Recompute(const QString& serial, const std::vector<std::vector<ArchivedReadOut>>& chains) {
        for (const std::vector<ArchivedReadOut>& chain : chains) {
            QByteArray previous = FirstPreviousLink();
            for (const ArchivedReadOut& r : chain) {
                // The size is taken before the push below, so it is the position the new digest is
                // about to get.
                index_.emplace(r.Ref(), Made{digests_.size(), r.readOut.pcTime});
                digests_.push_back(
                    std::make_unique<ReadOutDigest>(previous, serial, r.sequence, r.readOut));
                // The stored link goes into the next digest, not a recomputed one. So a change to
                // a record of read-out 3 of 5 shows at 3, while 4 and 5 still match their own
                // links.
                previous = r.link;
            }
        }
    }

    void Castration(const ReadOutRef& readOut, const StoredCastration& record, bool held) override {
        // Claims go into the digest as well as held records, so this comes before the return for
        // claims further down.
        if (ReadOutDigest* digest = DigestOf(readOut)) {
            digest->AddCastration(record);
        } else {
            ++withoutReadOut;
        }
        // The claim check compares with the last held record it saw, so it must get every
        // castration in the order of arrival, held ones included.
        if (!claims_.Take(record, held)) {
            ++claimsWithoutRecord;
        }
        // A claim is a further read-out's copy of a castration already held. Counting it would
        // count the same castration twice.
        if (!held) {
            return;
        }
        ++castrations;
        // A record without a time still counts towards the machine's total, but belongs to no day
        // and does not move the span.
        if (!record.datumZeit.isEmpty()) {
            // The first ten characters are the day, the same form as the keys CheckChain writes
            // for the kept counts. A day seen for the first time starts with four zeros.
            std::array<int, 4>& day = perDay[record.datumZeit.left(10)];
            ++day[0];
            // Slot 0 is the day's total, slots 1 to 3 count by kanal. A record with another kanal
            // counts in the total only, and the test keeps the index inside the array.
            if (record.kanal >= 1 && record.kanal <= 3) {
                ++day[size_t(record.kanal)];
            }
            Widen(record.datumZeit.left(10));
        }
    }

    void Daily(const ReadOutRef& readOut, const StoredDaily& record, bool current) override {
        if (ReadOutDigest* digest = DigestOf(readOut)) {
            digest->AddDaily(record);
        } else {
            ++withoutReadOut;
        }
        const auto made = index_.find(readOut);
        // A version whose read-out is not in the index still takes part, with an invalid time,
        // which ranks as the earliest.
        const DailyVersionRank rank{
            record.anzahlKnown, made == index_.end() ? QDateTime() : made->second.pcTime, readOut};
        StoredDayVersions& day = dailyVersions[record.datum];
        (current ? day.current : day.replaced).push_back(rank);
        // Replaced versions are kept for the check of the day but not counted. A day with one
        // current and two replaced versions adds one to the days.
        if (current) {
            ++dailyDays;
            Widen(record.datum);
        }
    }

    void Unreadable(const ReadOutRef& readOut, const StoredUnreadable& record) override {
        if (ReadOutDigest* digest = DigestOf(readOut)) {
            digest->AddUnreadable(record);
        } else {
            ++withoutReadOut;
        }
    }

    // Takes only the reference of a read-out given to the constructor, since the pointer is used
    // without a test. Call it after the store has fed all evidence; before that the digest lacks
    // records.
    QByteArray Link(const ReadOutRef& readOut) { return DigestOf(readOut)->Link(); }

    int64_t withoutReadOut = 0;
    int64_t castrations = 0;
    int64_t claimsWithoutRecord = 0;
    int64_t dailyDays = 0;
    QString first;  // the span of days the records give
    QString last;
    std::map<QString, std::array<int, 4>> perDay;
    std::map<QString, StoredDayVersions> dailyVersions;

  private:
    struct Made {
        size_t digest;
        QDateTime pcTime;
    };

    // Gives null for a read-out that is in none of the machine's chains. The callers that take
    // records count those as records without a read-out.
    ReadOutDigest* DigestOf(const ReadOutRef& readOut) {
        const auto at = index_.find(readOut);
        return at == index_.end() ? nullptr : digests_[at->second.digest].get();
    }

    // Days compare correctly as text because year, month and day have fixed widths in that order:
    // "2024-09-30" sorts before "2024-10-01". An empty string means no day has been seen yet.
    void Widen(const QString& day) {
        if (first.isEmpty() || day < first) {
            first = day;
        }
        if (last.isEmpty() || day > last) {
            last = day;
        }
    }

    std::map<ReadOutRef, Made> index_;
    std::vector<std::unique_ptr<ReadOutDigest>> digests_;
    ClaimCheck claims_;
};

struct ChainText {
    Q_DECLARE_TR_FUNCTIONS(ChainCheck)
};

// A chain as people tell it from another: where its newest read-out was made.
QString ChainName(const ChainOfOrigin& chain) {
    // Both values go into one call of arg, which replaces the places in a single pass, so a "%2"
    // inside a computer name stays as it is.
    return chain.newest ? ChainText::tr("Rechner %1, Benutzer %2")
                              .arg(chain.newest->readOut.computer, chain.newest->readOut.user)
                        : chain.origin;
}

}  // namespace

ChainCheck CheckChain(ArchiveStore& store, const QString& serial) {
    ChainCheck check;
    check.serial = serial;
    store.TakeReadFailure();  // of an earlier read
    // The read-outs per chain, in their order.
    std::map<QString, std::vector<ArchivedReadOut>> byOrigin;
    for (const ArchivedReadOut& r : store.ReadOuts(serial)) {
        byOrigin[r.origin].push_back(r);
    }
    // Read-outs that could not be read are not read-outs that are missing.
    if (QString failure = store.TakeReadFailure(); !failure.isEmpty()) {
        check.failure = failure;
        return check;
    }
    std::vector<std::vector<ArchivedReadOut>> chains;
    for (auto& [origin, readOuts] : byOrigin) {
        // Both the search for a gap and the passing on of the previous link in Recompute rely on
        // ascending numbers.
        std::sort(readOuts.begin(), readOuts.end(),
                  [](const ArchivedReadOut& a, const ArchivedReadOut& b) {
                      return a.sequence < b.sequence;
                  });
        ChainOfOrigin chain;
        chain.origin = origin;
        chain.readOuts = int(readOuts.size());
        // The list has at least one element, because its key is created only when a read-out is
        // added. After the sort the last one has the highest number.
        chain.newest = readOuts.back();
        for (size_t i = 0; i < readOuts.size(); ++i) {
            // Numbers start at 1 and rise by one. With 1, 2, 4 the element at index 2 has number 4
            // instead of 3, so 3 is the first missing one.
            if (readOuts[i].sequence != int(i) + 1) {
                chain.firstMissing = int(i) + 1;
                break;
            }
        }
        // Both lists grow together, so index c below means the same chain in each.
        check.chains.push_back(chain);
        chains.push_back(readOuts);
    }
    Recompute recompute(serial, chains);
    if (const ArchiveOutcome read = store.ReadEvidence(serial, recompute); !read.ok) {
        // The chains found so far stay in the result, but with a failure set Intact is false and
        // ChainCheckLines writes only the failure.
        check.failure = read.message;
        return check;
    }
    for (size_t c = 0; c < chains.size(); ++c) {
        for (const ArchivedReadOut& r : chains[c]) {
            // Only the first mismatch of a chain is kept; the search then goes on with the next
            // chain.
            if (recompute.Link(r.Ref()) != r.link) {
                check.chains[c].firstBroken = r;
                break;
            }
        }
    }
    check.withoutReadOut = recompute.withoutReadOut;
    // The kept day counts, which the page and the report show, against the records.
    const std::vector<CastrationDay> kept =
        store.CastrationDays(serial, QDate(1900, 1, 1), QDate(9999, 12, 31));
    std::map<QString, std::array<int, 4>> keptPerDay;
    for (const CastrationDay& day : kept) {
        // The order total, left, right, middle has to match the slots that Recompute fills by
        // kanal 1, 2 and 3, since the arrays are compared as a whole.
        keptPerDay[day.date.toString(QStringLiteral("yyyy-MM-dd"))] = {day.castrations, day.left,
                                                                       day.right, day.middle};
    }
    // The first pass finds days that have records but no kept counts or different ones. The second
    // finds days with kept counts and no records. No day can be found by both.
    for (const auto& [date, counts] : recompute.perDay) {
        const auto at = keptPerDay.find(date);
        if (at == keptPerDay.end() || at->second != counts) {
            check.miscountedDays.push_back(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
        }
    }
    for (const auto& [date, counts] : keptPerDay) {
        if (!recompute.perDay.contains(date)) {
            check.miscountedDays.push_back(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
        }
    }
    // The two passes each append in their own order, and ChainCheckLines names the front element
    // as the first day.
    std::sort(check.miscountedDays.begin(), check.miscountedDays.end());
    check.claimsWithoutRecord = recompute.claimsWithoutRecord;
    // The map runs by date text, so these days come out ascending without a sort.
    for (const auto& [date, versions] : recompute.dailyVersions) {
        if (CheckDayVersions(versions) != DayVersionsFinding::Sound) {
            check.misplacedDailyDays.push_back(
                QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
        }
    }
    for (const ArchivedMachine& machine : store.Machines()) {
        if (machine.serial == serial) {
            check.machineMiscounted = machine.castrations != recompute.castrations;
            check.machineSpanWrong =
                machine.daily != recompute.dailyDays ||
                machine.first != QDate::fromString(recompute.first, QStringLiteral("yyyy-MM-dd")) ||
                machine.last != QDate::fromString(recompute.last, QStringLiteral("yyyy-MM-dd"));
        }
    }
    // Covers the day counts and the machine list read above. A failed read there would look like
    // wrong counts, so the findings are dropped and only the serial number and the failure are
    // returned.
    if (QString failure = store.TakeReadFailure(); !failure.isEmpty()) {
        ChainCheck unread;
        unread.serial = serial;
        unread.failure = failure;
        return unread;
    }
    return check;
}

QStringList ChainCheckLines(const ChainCheck& check,
                            const std::function<QString(const QDateTime&)>& when) {
    if (!check.failure.isEmpty()) {
        // CheckChains leaves the serial number empty when the machine list itself could not be
        // read.
        return {check.serial.isEmpty()
                    ? check.failure
                    : ChainText::tr("Gerät %1: %2").arg(check.serial, check.failure)};
    }
    const bool several = check.chains.size() > 1;
    if (check.Intact()) {
        if (check.chains.empty()) {
            return {ChainText::tr("Gerät %1: keine Auslesungen.").arg(check.serial)};
        }
        if (!several) {
            // CheckChain sets the newest read-out in each chain it adds, so it can be used here
            // without a test.
            const ArchivedReadOut& newest = *check.chains.front().newest;
            return {ChainText::tr("Gerät %1: Beweiskette intakt bis Auslesung Nr. %2 vom %3, "
                                  "Prüfsumme %4.")
                        .arg(check.serial, QString::number(newest.sequence),
                             when(newest.readOut.pcTime), LinkText(newest.link))};
        }
        QStringList lines = {ChainText::tr("Gerät %1: %2 Beweisketten intakt.")
                                 .arg(check.serial, QString::number(check.chains.size()))};
        for (const ChainOfOrigin& chain : check.chains) {
            lines << QStringLiteral("  ") +
                         ChainText::tr("%1: bis Auslesung Nr. %2 vom %3, Prüfsumme %4.")
                             .arg(ChainName(chain), QString::number(chain.newest->sequence),
                                  when(chain.newest->readOut.pcTime), LinkText(chain.newest->link));
        }
        return lines;
    }
    // This line heads every kind of finding, including a wrong count where all links match.
    QStringList lines = {ChainText::tr("Gerät %1: Beweiskette gebrochen.").arg(check.serial)};
    for (const ChainOfOrigin& chain : check.chains) {
        // A chain can have both a broken link and a gap, and then gets a line for each.
        if (chain.firstBroken) {
            const ReadOut& r = chain.firstBroken->readOut;
            lines << ChainText::tr(
                         "Auslesung Nr. %1 vom %2 (%3, Rechner %4, Benutzer %5): ihre "
                         "Aufzeichnungen oder Angaben wurden nachträglich geändert, entfernt oder "
                         "hinzugefügt.")
                         .arg(QString::number(chain.firstBroken->sequence), when(r.pcTime),
                              ReadOutLogName(r.log), r.computer, r.user);
        }
        if (chain.firstMissing > 0) {
            lines << (several ? ChainText::tr("Auslesung Nr. %1 (%2) fehlt.")
                                    .arg(QString::number(chain.firstMissing), ChainName(chain))
                              : ChainText::tr("Auslesung Nr. %1 fehlt.").arg(chain.firstMissing));
        }
    }
    if (check.withoutReadOut > 0) {
        lines << ChainText::tr("Aufzeichnungen ohne Auslesung: %1.").arg(check.withoutReadOut);
    }
    if (!check.miscountedDays.empty()) {
        lines << ChainText::tr(
                     "Tagessummen, die nicht zu ihren Aufzeichnungen passen: %1, die "
                     "erste vom %2.")
                     .arg(QString::number(check.miscountedDays.size()),
                          check.miscountedDays.front().toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (check.machineMiscounted) {
        lines << ChainText::tr(
            "Die Zahl der Kastrationen in der Geräteliste stimmt nicht mit den "
            "Aufzeichnungen überein.");
    }
    if (check.claimsWithoutRecord > 0) {
        lines << ChainText::tr(
                     "Kastrationen, die nur noch als Kopie einer weiteren Auslesung vorliegen, "
                     "nicht als Aufzeichnung: %1.")
                     .arg(check.claimsWithoutRecord);
    }
    if (!check.misplacedDailyDays.empty()) {
        lines << ChainText::tr(
                     "Tage, deren geltende Tagesaufzeichnung fehlt oder gegen eine ersetzte "
                     "vertauscht wurde: %1, der erste vom %2.")
                     .arg(QString::number(check.misplacedDailyDays.size()),
                          check.misplacedDailyDays.front().toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (check.machineSpanWrong) {
        lines << ChainText::tr(
            "Zeitraum oder Zahl der Tagesaufzeichnungen in der Geräteliste stimmen nicht mit den "
            "Aufzeichnungen überein.");
    }
    // The findings under the first line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        lines[i].prepend(QStringLiteral("  "));
    }
    return lines;
}

std::vector<ChainCheck> CheckChains(ArchiveStore& store) {
    std::vector<ChainCheck> checks;
    // Clears what an earlier read left, so that a failure found below belongs to the reading of
    // the machines.
    store.TakeReadFailure();
    const std::vector<ArchivedMachine> machines = store.Machines();
    if (QString failure = store.TakeReadFailure(); !failure.isEmpty()) {
        ChainCheck unreadable;
        unreadable.failure = failure;
        return {unreadable};
    }
    for (const ArchivedMachine& machine : machines) {
        // CheckChain takes its own read failures, so one machine that cannot be read yields a
        // check with a failure and the others are still checked.
        checks.push_back(CheckChain(store, machine.serial));
    }
    return checks;
}

}  // namespace kv4100
