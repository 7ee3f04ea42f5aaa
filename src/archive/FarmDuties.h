#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace kv4100 {

// A medicine a farm uses on castration days (the anaesthetic, the pain reliever), as the farm's
// setting from the day `since` on. An entry of the same farm and name stands over the earlier
// ones from its own `since` on; they stay. `inUse` false: no longer used from `since`.
// The dose per piglet is kept as the person wrote it, a decimal number (comma or point) and a
// unit ("0,5 ml", "2 mg/kg" is not a dose per piglet and is refused), so that the quantity of a
// day is that number times the piglets, in the same unit (DoseQuantity).
struct Medicine {
    QString farm;
    QString name;
    QDate since;
    QString supplier;
    QString proof;  // proof of purchase, or the vet's voucher number
    QString vet;    // the prescribing vet
    std::optional<int> withdrawalDays;
    QString dose;  // empty: not known
    bool inUse = true;
    QString user;
    QString computer;
    QDateTime written;
};

// What a trained person's entry records: the certificate ("Sachkundenachweis"), a check of the
// practical skills by a vet, or a refresher course.
enum class PersonEventKind { Certified, Check, Course };
// As the stores and the JSON keep it: "certified", "check", "course".
QString PersonEventKey(PersonEventKind kind);
std::optional<PersonEventKind> PersonEventKindFromKey(const QString& key);

// One entry of a trained person: the certificate with its number and date (a later certificate
// entry of the person stands over an earlier one, a correction), or a check or course done on
// `date`.
struct PersonEvent {
    QString person;
    PersonEventKind kind = PersonEventKind::Certified;
    QDate date;
    QString certificate;  // Certified only
    QString user;
    QString computer;
    QDateTime written;
};

// The half-yearly review of a farm's complications log with the herd vet.
struct FarmReview {
    QString farm;
    QDate date;
    QString vet;
    QString remark;
    QString user;
    QString computer;
    QDateTime written;
};

// The entries as an archive numbered them; `number` counts per archive over all keys.
struct MedicineEntry {
    QString origin;
    int64_t number = 0;
    Medicine medicine;
};
struct PersonEventEntry {
    QString origin;
    int64_t number = 0;
    PersonEvent event;
};
struct ReviewEntry {
    QString origin;
    int64_t number = 0;
    FarmReview review;
};

}  // namespace kv4100
