#include "archive/ChainCheck.h"

#include <QCoreApplication>
#include <QHash>
#include <array>
#include <map>
#include <memory>

namespace kv4100 {
namespace {

// Feeds each stored record to the digest of its read-out and counts the castrations per day
// as the records themselves give them.
class Recompute final : public EvidenceSink {
  public:
    Recompute(const QString& serial, const std::vector<ArchivedReadOut>& readOuts) {
        QByteArray previous = FirstPreviousLink();
        for (const ArchivedReadOut& r : readOuts) {
            index_.insert(r.sequence, int(digests_.size()));
            digests_.push_back(
                std::make_unique<ReadOutDigest>(previous, serial, r.sequence, r.readOut));
            previous = r.link;
        }
    }

    void Castration(int readOut, const StoredCastration& record) override {
        if (ReadOutDigest* digest = DigestOf(readOut)) {
            digest->AddCastration(record);
        } else {
            ++withoutReadOut;
        }
        ++castrations;
        if (!record.datumZeit.isEmpty()) {
            std::array<int, 4>& day = perDay[record.datumZeit.left(10)];
            ++day[0];
            if (record.kanal >= 1 && record.kanal <= 3) {
                ++day[size_t(record.kanal)];
            }
        }
    }

    void Daily(int readOut, const StoredDaily& record) override {
        if (ReadOutDigest* digest = DigestOf(readOut)) {
            digest->AddDaily(record);
        } else {
            ++withoutReadOut;
        }
    }

    QByteArray Link(size_t index) { return digests_[index]->Link(); }

    int64_t withoutReadOut = 0;
    int64_t castrations = 0;
    std::map<QString, std::array<int, 4>> perDay;

  private:
    ReadOutDigest* DigestOf(int readOut) {
        const auto at = index_.constFind(readOut);
        return at == index_.constEnd() ? nullptr : digests_[size_t(*at)].get();
    }

    QHash<int, int> index_;
    std::vector<std::unique_ptr<ReadOutDigest>> digests_;
};

struct ChainText {
    Q_DECLARE_TR_FUNCTIONS(ChainCheck)
};

}  // namespace

ChainCheck CheckChain(ArchiveStore& store, const QString& serial) {
    ChainCheck check;
    check.serial = serial;
    const std::vector<ArchivedReadOut> readOuts = store.ReadOuts(serial);
    check.readOuts = int(readOuts.size());
    if (!readOuts.empty()) {
        check.newest = readOuts.back();
    }
    for (size_t i = 0; i < readOuts.size(); ++i) {
        if (readOuts[i].sequence != int(i) + 1) {
            check.firstMissing = int(i) + 1;
            break;
        }
    }
    Recompute recompute(serial, readOuts);
    if (const ArchiveOutcome read = store.ReadEvidence(serial, recompute); !read.ok) {
        check.failure = read.message;
        return check;
    }
    for (size_t i = 0; i < readOuts.size(); ++i) {
        if (recompute.Link(i) != readOuts[i].link) {
            check.firstBroken = readOuts[i];
            break;
        }
    }
    check.withoutReadOut = recompute.withoutReadOut;
    // The kept day counts, which the page and the report show, against the records.
    const std::vector<CastrationDay> kept =
        store.CastrationDays(serial, QDate(1900, 1, 1), QDate(9999, 12, 31));
    std::map<QString, std::array<int, 4>> keptPerDay;
    for (const CastrationDay& day : kept) {
        keptPerDay[day.date.toString(QStringLiteral("yyyy-MM-dd"))] = {day.castrations, day.left,
                                                                       day.right, day.middle};
    }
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
    std::sort(check.miscountedDays.begin(), check.miscountedDays.end());
    for (const ArchivedMachine& machine : store.Machines()) {
        if (machine.serial == serial) {
            check.machineMiscounted = machine.castrations != recompute.castrations;
        }
    }
    return check;
}

QStringList ChainCheckLines(const ChainCheck& check,
                            const std::function<QString(const QDateTime&)>& when) {
    if (!check.failure.isEmpty()) {
        return {ChainText::tr("Gerät %1: %2").arg(check.serial, check.failure)};
    }
    if (check.Intact()) {
        if (!check.newest) {
            return {ChainText::tr("Gerät %1: keine Auslesungen.").arg(check.serial)};
        }
        return {ChainText::tr("Gerät %1: Beweiskette intakt bis Auslesung Nr. %2 vom %3, "
                              "Prüfsumme %4.")
                    .arg(check.serial, QString::number(check.newest->sequence),
                         when(check.newest->readOut.pcTime), LinkText(check.newest->link))};
    }
    QStringList lines = {ChainText::tr("Gerät %1: Beweiskette gebrochen.").arg(check.serial)};
    if (check.firstBroken) {
        const ReadOut& r = check.firstBroken->readOut;
        lines << ChainText::tr(
                     "Auslesung Nr. %1 vom %2 (%3, Rechner %4, Benutzer %5): ihre Aufzeichnungen "
                     "oder Angaben wurden nachträglich geändert, entfernt oder hinzugefügt.")
                     .arg(QString::number(check.firstBroken->sequence), when(r.pcTime),
                          ReadOutLogName(r.log), r.computer, r.user);
    }
    if (check.firstMissing > 0) {
        lines << ChainText::tr("Auslesung Nr. %1 fehlt.").arg(check.firstMissing);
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
    // The findings under the first line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        lines[i].prepend(QStringLiteral("  "));
    }
    return lines;
}

std::vector<ChainCheck> CheckChains(ArchiveStore& store) {
    std::vector<ChainCheck> checks;
    for (const ArchivedMachine& machine : store.Machines()) {
        checks.push_back(CheckChain(store, machine.serial));
    }
    return checks;
}

}  // namespace kv4100
