// The farms' and the trained persons' standing records on the command line: the medicines of
// castration days and the drug log made from them, the persons' certificates, checks and courses
// with what is due, the farms' reviews of the complications log.

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <map>
#include <set>

#include "archive/ArchiveDays.h"
#include "archive/DrugLog.h"
#include "archive/MedicineRules.h"
#include "archive/PersonDeadlines.h"
#include "cli/CliArchive.h"
#include "cli/CliTable.h"
#include "core/Provenance.h"
#include "report/DrugLogFiles.h"

namespace kv4100 {

using namespace cli;

namespace {

struct RecordsText {
    Q_DECLARE_TR_FUNCTIONS(CliFarmRecords)
};

// For table cells; the JSON functions use JsonDate instead.
QString DateOrNone(QDate date) {
    return date.isValid() ? date.toString(IsoDate) : QStringLiteral("–");
}

QByteArray JsonDates(const std::vector<QDate>& dates) {
    QList<QByteArray> items;
    for (const QDate& d : dates) {
        items << JsonDate(d);
    }
    return "[" + items.join(", ") + "]";
}

// These keys are part of the JSON output, so they are not translated; DueText has the wording for
// the table. Later leaves the switch and shares the return at the end, which also gives the
// function a result for a value outside the enum.
const char* DueKey(DueState state) {
    switch (state) {
        case DueState::Passed:
            return "passed";
        case DueState::Soon:
            return "soon";
        case DueState::Later:
            break;
    }
    return "later";
}

// Later gives an empty text, so a person with nothing due has an empty last column.
QString DueText(DueState state) {
    switch (state) {
        case DueState::Passed:
            return RecordsText::tr("überfällig");
        case DueState::Soon:
            return RecordsText::tr("in 90 Tagen fällig");
        case DueState::Later:
            break;
    }
    return QString();
}

}  // namespace

// Builds the objects by hand so that the keys keep their order. Texts go through JsonText, while
// the flag "used" is written as a bare true or false.
QByteArray MedicinesJson(const std::vector<Medicine>& medicines) {
    QList<QByteArray> objects;
    for (const Medicine& m : medicines) {
        objects << "{\"farm\": " + JsonText(m.farm) + ", \"name\": " + JsonText(m.name) +
                       ", \"since\": " + JsonDate(m.since) +
                       ", \"supplier\": " + JsonText(m.supplier) +
                       ", \"proof\": " + JsonText(m.proof) + ", \"vet\": " + JsonText(m.vet) +
                       ", \"withdrawal_days\": " + JsonNumber(m.withdrawalDays) +
                       ", \"dose\": " + JsonText(m.dose) +
                       ", \"used\": " + (m.inUse ? "true" : "false") + "}";
    }
    return JsonArray(objects);
}

// The state "due" is worked out at print time from p.NextDue() and today, so the same entries can
// give "later" on one day and "soon" on a later one.
QByteArray PersonsJson(const std::vector<PersonDeadlines>& persons, QDate today) {
    QList<QByteArray> objects;
    for (const PersonDeadlines& p : persons) {
        objects << "{\"name\": " + JsonText(p.name) +
                       ", \"certificate\": " + JsonText(p.certificate) +
                       ", \"certified\": " + JsonDate(p.certified) +
                       ", \"checks\": " + JsonDates(p.checks) +
                       ", \"courses\": " + JsonDates(p.courses) +
                       ", \"next_check\": " + JsonDate(p.nextCheck) +
                       ", \"next_course\": " + JsonDate(p.nextCourse) + ", \"due\": " +
                       JsonText(QLatin1String(DueKey(DueStateOf(p.NextDue(), today)))) + "}";
    }
    return JsonArray(objects);
}

QByteArray ReviewsJson(const std::vector<FarmReview>& reviews) {
    QList<QByteArray> objects;
    for (const FarmReview& r : reviews) {
        objects << "{\"farm\": " + JsonText(r.farm) + ", \"date\": " + JsonDate(r.date) +
                       ", \"vet\": " + JsonText(r.vet) + ", \"remark\": " + JsonText(r.remark) +
                       "}";
    }
    return JsonArray(objects);
}

// Both actions start from the same read of the entries: list shows those that stand today, add
// uses them to fill in what the command line leaves out. A failed read therefore stops an add too,
// before it could store an entry with fields lost.
int CliArchive::Medicines() {
    const QDateTime now = env_.clock->LocalNow();
    // The result is dropped on purpose: it takes away a failure left by an earlier read, so that
    // the check below speaks only of the read in between.
    store_->TakeReadFailure();
    const std::vector<Medicine> entries =
        store_->Medicines(options_.farm ? *options_.farm : QString());
    if (const QString failure = store_->TakeReadFailure(); !failure.isEmpty()) {
        Error(failure);
        return ExitUsage;
    }
    if (options_.action == u"list") {
        const std::vector<Medicine> current = CurrentMedicines(entries, now.date());
        if (options_.json) {
            Out(QString::fromUtf8(MedicinesJson(current)));
            return ExitDone;
        }
        QList<QStringList> rows = {{RecordsText::tr("Betrieb"), RecordsText::tr("Arzneimittel"),
                                    RecordsText::tr("ab"), RecordsText::tr("Menge je Ferkel"),
                                    RecordsText::tr("Wartezeit (Tage)"),
                                    RecordsText::tr("Lieferant"), RecordsText::tr("Beleg"),
                                    RecordsText::tr("Tierarzt"), RecordsText::tr("Hinweis")}};
        for (const Medicine& m : current) {
            rows << QStringList{
                m.farm,
                m.name,
                m.since.toString(IsoDate),
                m.dose,
                m.withdrawalDays ? env_.locale.toString(*m.withdrawalDays) : QStringLiteral("–"),
                m.supplier,
                m.proof,
                m.vet,
                m.inUse ? QString() : RecordsText::tr("nicht mehr verwendet")};
        }
        // The 4 is the index, counted from 0, of the withdrawal column in the rows above. It has
        // to follow that column when columns are added or moved.
        Out(Columns(rows, {4}).join(u'\n') + u'\n');
        return ExitDone;
    }
    // A change names only what changes: the rest comes from the entry that stands now.
    Medicine m;
    // The far date makes entries count whose since still lies ahead. With today's date, a change
    // to a medicine entered for next month would not find that entry and would lose its supplier,
    // proof, vet and dose.
    for (const Medicine& e : CurrentMedicines(entries, QDate(9999, 12, 31))) {
        // The parser refuses medicine add without --farm, so the optional holds a value here.
        // Without a matching entry m keeps its initial fields and the command makes a first entry.
        if (e.farm == *options_.farm && e.name == options_.name) {
            m = e;
        }
    }
    // Cuts the time to whole seconds: 10:15:30.250 becomes 10:15:30.000.
    const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
    m.farm = *options_.farm;
    m.name = options_.name;
    m.since = options_.since.value_or(now.date());
    // An option given with an empty text is still set, so --supplier "" blanks the earlier
    // supplier, while leaving the option out keeps it. The same holds for the proof and the dose.
    m.supplier = options_.supplier.value_or(m.supplier);
    m.proof = options_.proof.value_or(m.proof);
    m.vet = options_.vet.value_or(m.vet);
    // The test is whether the option was given, not its number: --withdrawal 0 replaces an earlier
    // 28 by 0.
    if (options_.withdrawal) {
        m.withdrawalDays = options_.withdrawal;
    }
    m.dose = options_.dose.value_or(m.dose);
    // This field is not carried over from the earlier entry: an add without --discontinued puts a
    // discontinued medicine back in use.
    m.inUse = !options_.discontinued;
    m.user = here.user;
    m.computer = here.computer;
    m.written = here.pcTime;
    // Stored as a further entry; nothing here alters or removes the one whose fields were carried
    // over.
    if (const ArchiveOutcome stored = store_->AddMedicine(m); !stored.ok) {
        Error(stored.message);
        return ExitNotArchived;
    }
    Out((m.inUse ? RecordsText::tr("Betrieb %1: %2 ab %3 eingetragen.")
                 : RecordsText::tr("Betrieb %1: %2 ab %3 nicht mehr verwendet."))
            .arg(m.farm, m.name, m.since.toString(IsoDate)) +
        u'\n');
    return ExitDone;
}

// Builds the whole log in memory before it writes the file, so a failed read leaves
// options_.output untouched.
int CliArchive::DrugLog() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    // Without --from the log starts at the machine's first day with a record. The end is worked
    // out from this start, so the two lines keep their order.
    const QDate from = options_.from.value_or(FirstDay(*machine));
    const QDate to = PeriodEnd(*machine, from);
    store_->TakeReadFailure();
    DrugLogDocument log{machine->serial, from, to, env_.clock->LocalNow(), {}};
    // One expression makes several reads: days, farm history and medicines. The single check of
    // TakeReadFailure after it covers them together.
    log.lines = BuildDrugLog(ArchiveDays(*store_, machine->serial, from, to),
                             store_->FarmHistory(machine->serial), store_->Medicines(),
                             options_.farm, env_.locale);
    // An archive that could not be read must not give a log with lines missing.
    if (const QString failure = store_->TakeReadFailure(); !failure.isEmpty()) {
        Error(failure);
        return ExitUsage;
    }
    QString error;
    if (!WriteDrugLog(options_.output, log, env_.locale, &error)) {
        Error(error);
        return ExitUsage;
    }
    // A log without lines is written all the same and the command counts as done; the notice goes
    // to the error output so that the user does not take the empty file for a fault.
    if (log.lines.empty()) {
        Error(RecordsText::tr("Der Arzneimittelnachweis hat keine Zeile: von %1 bis %2 gibt es "
                              "keinen Tag mit Kastrationen an einem Betrieb mit eingetragenen "
                              "Arzneimitteln.")
                  .arg(from.toString(IsoDate), to.toString(IsoDate)));
    }
    return ExitDone;
}

// The actions add, check and course first store an event and then go on into the listing, narrowed
// to that one person, so the user sees the new deadlines at once. The action list skips the
// storing.
int CliArchive::Persons() {
    const QDateTime now = env_.clock->LocalNow();
    const QDate today = now.date();
    if (options_.action != u"list") {
        // add is left out because its date comes in options_.certified; only check and course fill
        // options_.day. Today itself is accepted.
        if (options_.action != u"add" && options_.day > today) {
            Error(RecordsText::tr("%1 liegt nach heute: eingetragen wird, was getan ist.")
                      .arg(options_.day.toString(IsoDate)));
            return ExitUsage;
        }
        const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
        PersonEvent event;
        event.person = options_.name;
        // The parser lets through only add, check and course besides list, so whatever is neither
        // add nor check is a course.
        event.kind = options_.action == u"add"     ? PersonEventKind::Certified
                     : options_.action == u"check" ? PersonEventKind::Check
                                                   : PersonEventKind::Course;
        // The parser refuses add without --certified, so the optional holds a value in that
        // branch.
        event.date = event.kind == PersonEventKind::Certified ? *options_.certified : options_.day;
        event.certificate = options_.certificate.value_or(QString());
        event.user = here.user;
        event.computer = here.computer;
        event.written = here.pcTime;
        if (const ArchiveOutcome stored = store_->AddPersonEvent(event); !stored.ok) {
            Error(stored.message);
            return ExitNotArchived;
        }
    }
    store_->TakeReadFailure();
    // Read after the event is stored, so that the deadlines already include it.
    std::vector<PersonDeadlines> persons = PersonsDeadlines(store_->PersonEvents());
    if (options_.action != u"list") {
        std::erase_if(persons, [&](const PersonDeadlines& p) { return p.name != options_.name; });
    } else if (!options_.due) {
        // The persons the days' entries name stay in the list until their certificate is
        // entered.
        for (const TrainedPerson& named : store_->Persons()) {
            // The search runs over the growing list, so a name that store_->Persons() gives twice
            // is still added only once.
            if (std::none_of(persons.begin(), persons.end(),
                             [&](const PersonDeadlines& p) { return p.name == named.name; })) {
                PersonDeadlines p;
                p.name = named.name;
                p.certificate = named.certificate;
                persons.push_back(p);
            }
        }
        // The persons added above stand at the end of the list; sorting puts them among the others
        // by name.
        std::sort(
            persons.begin(), persons.end(),
            [](const PersonDeadlines& a, const PersonDeadlines& b) { return a.name < b.name; });
    } else {
        // With --due, Passed and Soon stay. Persons known only from the days' entries are not
        // added on this path, so they do not affect the exit status.
        std::erase_if(persons, [&](const PersonDeadlines& p) {
            return DueStateOf(p.NextDue(), today) == DueState::Later;
        });
    }
    // This comes after the last read and before any output, so a list with persons missing is
    // never printed.
    if (const QString failure = store_->TakeReadFailure(); !failure.isEmpty()) {
        Error(failure);
        return ExitUsage;
    }
    // Decided before the output is chosen, so table and JSON end with the same status. An empty
    // list with --due means nothing is due and gives ExitDone.
    const int done = options_.due && !persons.empty() ? ExitOpenDuties : ExitDone;
    if (options_.json) {
        Out(QString::fromUtf8(PersonsJson(persons, today)));
        return done;
    }
    QList<QStringList> rows = {
        {RecordsText::tr("Name"), RecordsText::tr("Nachweis-Nr."),
         RecordsText::tr("Sachkunde seit"), RecordsText::tr("letzte Überprüfung"),
         RecordsText::tr("nächste Überprüfung"), RecordsText::tr("letzte Fortbildung"),
         RecordsText::tr("nächste Fortbildung"), RecordsText::tr("Hinweis")}};
    for (const PersonDeadlines& p : persons) {
        // The last check and the last course are the back of their vectors, which relies on
        // PersonsDeadlines keeping the dates oldest first. An empty vector shows the dash. Without
        // a certificate date the hint says so instead of giving a due state.
        rows << QStringList{p.name,
                            p.certificate,
                            DateOrNone(p.certified),
                            DateOrNone(p.checks.empty() ? QDate() : p.checks.back()),
                            DateOrNone(p.nextCheck),
                            DateOrNone(p.courses.empty() ? QDate() : p.courses.back()),
                            DateOrNone(p.nextCourse),
                            p.certified.isValid()
                                ? DueText(DueStateOf(p.NextDue(), today))
                                : RecordsText::tr("kein Sachkundenachweis eingetragen")};
    }
    Out(Columns(rows, {}).join(u'\n') + u'\n');
    return done;
}

// add stores one review and returns; list prints the reviews and, in the table form, a line for
// each farm whose review is overdue.
int CliArchive::Review() {
    const QDateTime now = env_.clock->LocalNow();
    if (options_.action == u"add") {
        if (options_.day > now.date()) {
            Error(RecordsText::tr("%1 liegt nach heute: eingetragen wird, was getan ist.")
                      .arg(options_.day.toString(IsoDate)));
            return ExitUsage;
        }
        const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
        // The values are given by position, so their order must match the members of FarmReview.
        // The parser has made sure that --farm and --vet are there; the note may be missing and is
        // then empty.
        const FarmReview review{
            *options_.farm, options_.day,  *options_.vet, options_.note.value_or(QString()),
            here.user,      here.computer, here.pcTime};
        if (const ArchiveOutcome stored = store_->AddReview(review); !stored.ok) {
            Error(stored.message);
            return ExitNotArchived;
        }
        Out(RecordsText::tr("Betrieb %1: Besprechung am %2 mit %3 eingetragen.")
                .arg(review.farm, review.date.toString(IsoDate), review.vet) +
            u'\n');
        return ExitDone;
    }
    store_->TakeReadFailure();
    const std::vector<FarmReview> reviews =
        store_->Reviews(options_.farm ? *options_.farm : QString());
    // The farms the machines are at, and those reviewed: each is due every six months.
    std::set<QString> farms;
    // With --farm only that farm is looked at. Otherwise the farms come from the machines, so one
    // that has never had a review is found too; machines without a farm are passed over.
    if (options_.farm) {
        farms.insert(*options_.farm);
    } else {
        for (const ArchivedMachine& m : store_->Machines()) {
            if (const QString farm = store_->Farm(m.serial); !farm.isEmpty()) {
                farms.insert(farm);
            }
        }
    }
    if (const QString failure = store_->TakeReadFailure(); !failure.isEmpty()) {
        Error(failure);
        return ExitUsage;
    }
    // The JSON holds the reviews alone, without the overdue notices. The farms are gathered before
    // this point, so a failure in reading them ends the JSON form as well.
    if (options_.json) {
        Out(QString::fromUtf8(ReviewsJson(reviews)));
        return ExitDone;
    }
    QList<QStringList> rows = {{RecordsText::tr("Betrieb"), RecordsText::tr("Datum"),
                                RecordsText::tr("Tierarzt"), RecordsText::tr("Bemerkung")}};
    std::map<QString, QDate> last;
    for (const FarmReview& r : reviews) {
        rows << QStringList{r.farm, r.date.toString(IsoDate), r.vet, r.remark};
        // A farm's first access creates an invalid QDate, which sorts before every valid one, so
        // max takes the review's date. The order of the reviews does not matter.
        last[r.farm] = std::max(last[r.farm], r.date);
        // Adds farms that have reviews but no machine in the archive now.
        farms.insert(r.farm);
    }
    QString text = Columns(rows, {}).join(u'\n') + u'\n';
    for (const QString& farm : farms) {
        // For a farm without any review last[farm] is an invalid date, and ReviewOverdue is asked
        // with that.
        if (ReviewOverdue(last[farm], now.date())) {
            text += RecordsText::tr(
                        "Betrieb %1: keine Besprechung mit dem Tierarzt in den "
                        "letzten sechs Monaten.")
                        .arg(OneLine(farm)) +
                    u'\n';
        }
    }
    Out(text);
    return ExitDone;
}

}  // namespace kv4100
