/*
 * Carries out one archive command of the command line and turns what the store holds into a table,
 * JSON, CSV or a PDF, plus an exit code. Run calls RunCommand, which handles sync, server setup
 * and import first and otherwise opens the local archive or the server into store_ before calling
 * the command's method. Days, Duties, Csv and Report then look up the machine, settle the period,
 * read from store_ and write their result. Results go through Out or OutBytes, messages through
 * Error; a failed write is remembered in outFailed_ and replaces the exit code at the end. The
 * free functions at the top build the JSON and align the tables.
 */
#include "cli/CliArchive.h"
#include "cli/CliTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <future>

#include "archive/ChainCheck.h"
#include "archive/DayDuties.h"
#include "archive/MachineServiceStates.h"
#include "archive/ReportPeriod.h"
#include "archive/SqliteArchive.h"
#include "core/Provenance.h"
#include "core/TextFile.h"
#include "params/ParDefs.h"
#include "records/CsvExport.h"
#include "report/ArchiveReport.h"
#include "server/PgArchive.h"
#include "sync/ServerSync.h"
#include "sync/SyncWatch.h"

namespace kv4100 {
namespace cli {

// Leaves the quoting and escaping to QJsonDocument, which takes an array or an object but no bare
// string. The text is therefore wrapped in a one-element array and the brackets are cut off again:
// ab becomes ["ab"], six bytes, of which mid(1, 4) keeps "ab" with its quotes.
QByteArray JsonText(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// An invalid date becomes a bare null, without quotes. DueMachinesJson relies on this when it
// passes QDate() for a date that is not set.
QByteArray JsonDate(QDate date) {
    return date.isValid() ? JsonText(date.toString(IsoDate)) : QByteArray("null");
}

// An empty optional becomes null, so that a reader of the JSON can tell a missing value from a
// counted 0.
QByteArray JsonNumber(std::optional<int64_t> value) {
    return value ? QByteArray::number(qlonglong(*value)) : QByteArray("null");
}

// Joins objects that are already JSON text, without escaping them again, so each must be complete
// by itself. Two objects A and B stand on a line of their own between the brackets; an empty list
// becomes [] on one line. The closing line break is part of the result, so callers add none.
QByteArray JsonArray(const QList<QByteArray>& objects) {
    if (objects.isEmpty()) {
        return "[]\n";
    }
    return "[\n  " + objects.join(",\n  ") + "\n]\n";
}

// Replaces control characters and the Unicode line and paragraph separators with blanks, so that a
// stored text with a line break cannot tear a table row apart. The exchange is one for one: a
// carriage return with a line feed becomes two blanks and the length stays the same.
QString OneLine(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 32 || c == QChar(0x2028) || c == QChar(0x2029)) {
            c = u' ';
        }
    }
    return text;
}

// Lays out rows as aligned text lines, with two blanks between columns. The list right holds the
// zero-based columns to align to the right. Rows may differ in length, since each row is handled
// by its own cell count. Widths count UTF-16 units, not the width of the characters on the screen.
QStringList Columns(QList<QStringList> rows, const QList<int>& right) {
    // The cells are cleaned before they are measured, so that the widths belong to the text that
    // is printed. The rows are passed by value because they are changed here.
    for (QStringList& row : rows) {
        for (QString& cell : row) {
            cell = OneLine(cell);
        }
    }
    QList<int> widths;
    for (const QStringList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            // c rises by one from 0, so it can be at most one past the known widths and a single
            // append is enough.
            if (c >= widths.size()) {
                widths.append(0);
            }
            widths[c] = std::max(widths[c], int(row[c].size()));
        }
    }
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c) {
            // The last cell is not padded unless it is aligned to the right, so one long remark
            // does not fill the other lines with blanks. With widths 3 and 4, the cells a and 12,
            // the second aligned to the right, give a, six blanks and 12.
            const bool last = c == row.size() - 1;
            cells << (right.contains(c) ? row[c].rightJustified(widths[c])
                      : last            ? row[c]
                                        : row[c].leftJustified(widths[c]));
        }
        QString line = cells.join(QStringLiteral("  "));
        // An empty last cell leaves the separator and the padding of the cell before it at the end
        // of the line; they are cut off here.
        while (line.endsWith(u' ')) {
            line.chop(1);
        }
        lines << line;
    }
    return lines;
}

}  // namespace cli

using namespace cli;

namespace {

// Gives the free functions and the methods below a short tr() in the context CliArchive, the same
// one the translate calls with "CliArchive" look in.
struct CliText {
    Q_DECLARE_TR_FUNCTIONS(CliArchive)
};

// An invalid time becomes a dash. Besides the tables, Verify hands this function to
// ChainCheckLines as the way to write times.
QString IsoTime(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("–");
}

// "1 Auslesung", "264 Auslesungen".
QString ReadOutCount(int count) {
    return count == 1 ? CliText::tr("1 Auslesung") : CliText::tr("%1 Auslesungen").arg(count);
}

// "1 Eintrag", "3 Einträge": notes, handovers, snapshots and writes of the parameters, farms.
QString EntryCount(int count) {
    return count == 1 ? CliText::tr("1 Eintrag") : CliText::tr("%1 Einträge").arg(count);
}

// Fixed words for the JSON output, independent of the language; the table in Days uses
// DaySourceName instead. The switch has no default, so a compiler that checks enumerations can
// point out a new source; the empty text after it serves a value outside the three.
const char* SourceKey(DaySource source) {
    switch (source) {
        case DaySource::Records:
            return "records";
        case DaySource::Daily:
            return "daily";
        case DaySource::Both:
            return "both";
    }
    return "";
}

// {"awake": 0, "breathing": 2, …}, or null where nothing was entered.
QByteArray ComplicationsJson(const std::optional<DayComplications>& day) {
    if (!day) {
        return "null";
    }
    QList<QByteArray> counts;
    for (const ComplicationKind kind : ComplicationKinds) {
        counts << JsonText(ComplicationKey(kind)) + ": " + QByteArray::number(day->Count(kind));
    }
    return "{" + counts.join(", ") + "}";
}

}  // namespace

// farms runs parallel to machines: farms[i] belongs to machines[i]. The list may be shorter; with
// three machines and two farms the third machine gets null, as does one whose farm is empty.
QByteArray MachinesJson(const std::vector<ArchivedMachine>& machines,
                        const std::vector<QString>& farms) {
    QList<QByteArray> objects;
    for (size_t i = 0; i < machines.size(); ++i) {
        const ArchivedMachine& m = machines[i];
        const QString farm = i < farms.size() ? farms[i] : QString();
        objects << "{\"serial\": " + JsonText(m.serial) + ", \"first\": " + JsonDate(m.first) +
                       ", \"last\": " + JsonDate(m.last) +
                       ", \"castrations\": " + JsonNumber(m.castrations) +
                       ", \"daily\": " + JsonNumber(m.daily) +
                       ", \"farm\": " + (farm.isEmpty() ? QByteArray("null") : JsonText(farm)) +
                       "}";
    }
    return JsonArray(objects);
}

// left, right and middle are written as numbers for each day, whereas the table in Days puts a
// dash there when castrations is not set. person is null both for a day without an entry of
// complications and for an entry that names nobody.
QByteArray DaysJson(const std::vector<ArchivedDay>& days) {
    QList<QByteArray> objects;
    for (const ArchivedDay& d : days) {
        objects << "{\"date\": " + JsonDate(d.date) +
                       ", \"castrations\": " + JsonNumber(d.castrations) +
                       ", \"left\": " + QByteArray::number(d.left) +
                       ", \"right\": " + QByteArray::number(d.right) +
                       ", \"middle\": " + QByteArray::number(d.middle) +
                       ", \"daily\": " + JsonNumber(d.daily) + ", \"source\": \"" +
                       SourceKey(d.source) +
                       "\", \"complications\": " + ComplicationsJson(d.complications) +
                       ", \"person\": " +
                       (d.complications && !d.complications->person.isEmpty()
                            ? JsonText(d.complications->person)
                            : QByteArray("null")) +
                       "}";
    }
    return JsonArray(objects);
}

// Writes the missing duties as the keys from MissingDutyKey, not as the names the table shows, so
// that a script does not depend on the language.
QByteArray DutiesJson(const std::vector<OpenDay>& days) {
    QList<QByteArray> objects;
    for (const OpenDay& d : days) {
        QList<QByteArray> missing;
        for (const MissingDuty duty : d.missing) {
            missing << JsonText(MissingDutyKey(duty));
        }
        objects << "{\"date\": " + JsonDate(d.date) +
                       ", \"castrations\": " + QByteArray::number(d.castrations) +
                       ", \"missing\": [" + missing.join(", ") + "]}";
    }
    return JsonArray(objects);
}

// The keys received and by appear only for a read-out with a valid time of receipt; otherwise they
// are left out, not written as null. The checksum link is written in full as hexadecimal digits.
QByteArray ReadOutsJson(const std::vector<ArchivedReadOut>& readOuts) {
    QList<QByteArray> objects;
    for (const ArchivedReadOut& a : readOuts) {
        const ReadOut& r = a.readOut;
        QByteArray object =
            "{\"sequence\": " + QByteArray::number(a.sequence) +
            ", \"origin\": " + JsonText(a.origin) + ", \"time\": " +
            (r.pcTime.isValid() ? JsonText(ReadOutPcTimeText(r.pcTime)) : QByteArray("null")) +
            ", \"log\": " + JsonText(ReadOutLogText(r.log)) +
            ", \"held\": " + QByteArray::number(r.held) +
            ", \"added\": " + QByteArray::number(r.added) +
            ", \"corrected\": " + QByteArray::number(r.corrected) +
            ", \"computer\": " + JsonText(r.computer) + ", \"user\": " + JsonText(r.user) +
            ", \"link\": " + JsonText(QString::fromLatin1(a.link.toHex()));
        if (a.received.isValid()) {
            // Qt's ISO text leaves out the offset for a plain local time. The time is therefore
            // moved to a fixed offset, the one this PC's zone has at that very moment, so summer
            // time is respected: 10:00 UTC on a PC two hours ahead is written as 12:00:00+02:00.
            object += ", \"received\": " +
                      JsonText(a.received.toOffsetFromUtc(a.received.toLocalTime().offsetFromUtc())
                                   .toString(Qt::ISODate)) +
                      ", \"by\": " + JsonText(a.receivedBy);
        }
        objects << object + "}";
    }
    return JsonArray(objects);
}

// The values are texts formed by ParamGridText with the given locale, not raw numbers. An old
// value that is not known becomes an empty string here, while the table in Params shows a question
// mark.
QByteArray ParamChangesJson(const std::vector<ParamChange>& changes, const QLocale& locale) {
    QList<QByteArray> objects;
    for (const ParamChange& c : changes) {
        objects << "{\"time\": " + JsonText(ReadOutPcTimeText(c.seen.pcTime)) +
                       ", \"index\": " + QByteArray::number(c.index) + ", \"old\": " +
                       JsonText(c.old ? ParamGridText(c.index, *c.old, locale) : QString()) +
                       ", \"new\": " + JsonText(ParamGridText(c.index, c.value, locale)) +
                       ", \"by\": \"" + (c.by == ChangedBy::Tool ? "tool" : "machine") +
                       "\", \"pc\": " + JsonText(c.seen.computer) +
                       ", \"user\": " + JsonText(c.seen.user) + "}";
    }
    return JsonArray(objects);
}

QByteArray DueMachinesJson(const std::vector<DueMachine>& machines) {
    QList<QByteArray> objects;
    for (const DueMachine& d : machines) {
        const MachineServiceState& m = d.machine;
        // The marks are bits, so one machine can carry several. They are listed in a fixed order:
        // PastDue together with FewRemaining gives pastDue, then fewRemaining; no bit set gives an
        // empty list.
        QList<QByteArray> marks;
        if (d.marks & PastDue) {
            marks << "\"pastDue\"";
        }
        if (d.marks & DueSoon) {
            marks << "\"dueSoon\"";
        }
        if (d.marks & FewRemaining) {
            marks << "\"fewRemaining\"";
        }
        objects << "{\"serial\": " + JsonText(m.serial) + ", \"lastReadOut\": " +
                       (m.lastReadOut.isValid() ? JsonText(ReadOutPcTimeText(m.lastReadOut))
                                                : QByteArray("null")) +
                       ", \"castrations30Days\": " + QByteArray::number(m.castrationsLast30Days) +
                       ", \"serviceDate\": " + JsonDate(m.serviceDate.value_or(QDate())) +
                       ", \"remaining\": " + JsonNumber(m.remaining) +
                       ", \"dueBy\": " + JsonDate(d.dueBy.value_or(QDate())) + ", \"marks\": [" +
                       marks.join(", ") + "]}";
    }
    return JsonArray(objects);
}

CliArchive::CliArchive(const CliOptions& options, const CliEnvironment& environment)
    : options_(options), env_(environment) {}

CliArchive::~CliArchive() = default;

// The text is written exactly as given, in UTF-8, and no line break is added; callers end their
// own lines.
void CliArchive::Out(const QString& text) {
    OutBytes(text.toUtf8());
}

// Flushes after each write, so that a full disk or closed pipe shows up now and not after the exit
// code has been chosen. fflush stands first in the condition so that it runs in each case, and the
// old outFailed_ stands last so that one failure stays noted whatever succeeds later.
void CliArchive::OutBytes(const QByteArray& bytes) {
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), env_.out) == size_t(bytes.size());
    outFailed_ = std::fflush(env_.out) != 0 || !written || outFailed_;
}

// Adds the line break itself, unlike Out. The text goes in as an argument and not as the format,
// so a percent sign in a message or a path does no harm. A failure to write here is not recorded.
void CliArchive::Error(const QString& text) {
    std::fprintf(env_.err, "%s\n", qPrintable(text));
    std::fflush(env_.err);
}

// A failed standard output outranks the command's own result: even ExitChainBroken becomes
// ExitUsage. What the command has stored by then remains stored.
int CliArchive::Run() {
    const int exit = RunCommand();
    // A full disk or a closed pipe behind standard output: what the command printed is not all
    // there.
    if (outFailed_) {
        Error(QCoreApplication::translate("CliRunner",
                                          "Die Standardausgabe kann nicht geschrieben werden."));
        return ExitUsage;
    }
    return exit;
}

int CliArchive::RunCommand() {
    // Sync and ServerSetUp make their own connections and do not use store_. They are therefore
    // handled before a store is opened, as is the import.
    if (options_.command == CliCommand::ArchiveSync) {
        return Sync();
    }
    if (options_.command == CliCommand::ArchiveServerSetup) {
        return ServerSetUp();
    }
    if (options_.command == CliCommand::ArchiveImport) {
        return Import();  // into a new archive too: the restore of a backup
    }
    // OpenServer returns an exit code and not a bool, because a server that cannot be reached ends
    // differently from one that refuses. For the local archive each failure to open ends with
    // ExitUsage.
    if (options_.server) {
        if (const int opened = OpenServer(); opened != ExitDone) {
            return opened;
        }
    } else if (!OpenArchive()) {
        return ExitUsage;
    }
    // From here on store_ is set and open. The command methods use it without checking, so a new
    // command that needs the store belongs in this switch and not above it.
    switch (options_.command) {
        case CliCommand::ArchiveMachines:
            return options_.due ? MachinesDue() : Machines();
        case CliCommand::ArchiveParams:
            return Params();
        case CliCommand::ArchiveDays:
            return Days();
        case CliCommand::ArchiveComplications:
            return EnterComplications();
        case CliCommand::ArchiveDuties:
            return Duties();
        case CliCommand::ArchiveReadOuts:
            return ReadOuts();
        case CliCommand::ArchiveReport:
            return Report();
        case CliCommand::ArchiveCsv:
            return Csv();
        case CliCommand::ArchiveVerify:
            return Verify();
        case CliCommand::ArchiveBackup:
            return Backup();
        case CliCommand::ArchiveExport:
            return Export();
        case CliCommand::ArchiveMedicine:
            return Medicines();
        case CliCommand::ArchiveDrugLog:
            return DrugLog();
        case CliCommand::ArchivePersons:
            return Persons();
        case CliCommand::ArchiveReview:
            return Review();
        default:
            return ExitUsage;
    }
}

// Opens the local archive into store_ and prints the reason itself when that fails, so the caller
// only has to leave. The object made by env_.openArchive is used without a check and must not be
// null.
bool CliArchive::OpenArchive() {
    if (!env_.openArchive) {
        Error(QCoreApplication::translate("CliArchive", "Kein Archiv angegeben."));
        return false;
    }
    store_ = env_.openArchive();
    // Reading must not leave an empty archive where there was none.
    if (!QFileInfo::exists(store_->Location())) {
        Error(QCoreApplication::translate("CliArchive", "Das Archiv %1 gibt es nicht.")
                  .arg(QDir::toNativeSeparators(store_->Location())));
        return false;
    }
    const ArchiveOutcome opened = store_->Open();
    // IsOpen decides whether the command can go on, not the outcome's ok. A successful opening may
    // still carry a message, which goes to the error output so that it does not mix with the JSON
    // or CSV on standard output.
    if (!store_->IsOpen()) {
        Error(opened.message);
        return false;
    }
    if (opened.ok && !opened.message.isEmpty()) {
        Error(opened.message);  // its mode was tightened
    }
    return true;
}

// Returns the parsed address, or nothing after printing why: no server is set, or the setting
// cannot be parsed. Callers end with ExitUsage and print nothing more about it.
std::optional<ServerAddress> CliArchive::ServerAddressOrSay() {
    if (env_.archiveServer.isEmpty()) {
        Error(QCoreApplication::translate(
            "CliArchive",
            "Kein Archiv-Server eingestellt: KV4100_ARCHIVE_SERVER=postgresql://BENUTZER@RECHNER/"
            "DATENBANK oder im Fenster unter Einstellungen."));
        return std::nullopt;
    }
    QString error;
    auto address = ParseServerAddress(env_.archiveServer, &error);
    if (!address) {
        Error(error);
    }
    return address;
}

// The server is built in a local pointer and moved into store_ only once it is open, so a failed
// attempt leaves store_ untouched. The problem must be read from the server object before that
// object goes away.
int CliArchive::OpenServer() {
    const auto address = ServerAddressOrSay();
    if (!address) {
        return ExitUsage;
    }
    auto server = std::make_unique<PgArchive>(*address);
    const ArchiveOutcome opened = server->Open();
    if (!opened.ok) {
        Error(opened.message);
        return IsUnreachable(server->Problem()) ? ExitNoDevice : ExitNotArchived;
    }
    store_ = std::move(server);
    return ExitDone;
}

// Works on a PgArchive of its own, calling SetUp and not Open. Without a group in the options,
// PgArchive::DefaultGroup is used.
int CliArchive::ServerSetUp() {
    const auto address = ServerAddressOrSay();
    if (!address) {
        return ExitUsage;
    }
    const QString group =
        options_.group.isEmpty() ? QString::fromLatin1(PgArchive::DefaultGroup) : options_.group;
    PgArchive server(*address);
    const ArchiveOutcome setUp = server.SetUp(group);
    if (!setUp.ok) {
        Error(setUp.message);
        return IsUnreachable(server.Problem()) ? ExitNoDevice : ExitNotArchived;
    }
    Out(CliText::tr("Archiv-Server %1 eingerichtet (Version %2): die Gruppe %3 liest und fügt "
                    "hinzu, ändern und löschen kann sie nichts.")
            .arg(address->Display(), QString::number(PgArchive::SchemaVersion), group) +
        u'\n');
    return ExitDone;
}

// Exchanges the local archive with the server. The exit codes have an order: a missing setting or
// local failure gives ExitUsage, an unreachable server ExitNoDevice and another failed exchange
// ExitNotArchived. After a completed exchange, differences give ExitChainBroken, and refused
// entries alone give ExitNotArchived.
int CliArchive::Sync() {
    const auto address = ServerAddressOrSay();
    // A missing or wrong address has already been reported by ServerAddressOrSay, so only the
    // missing archive needs a message here. If both are missing, both are said.
    if (!address || !env_.openArchive) {
        if (!env_.openArchive) {
            Error(QCoreApplication::translate("CliArchive", "Kein Archiv angegeben."));
        }
        return ExitUsage;
    }
    // The exchange runs in a thread of its own (its archive and server connections with it), so
    // that this one can say what it waits for while the server does not answer. The thread is
    // joined, not only waited for: OpenSSL under libpq keeps state of each thread that is freed as
    // the thread ends, and a program that ended first raced that (seen as leaked OpenSSL state).
    SyncWatch watch(*address, *env_.clock);
    // The future lives inside this lambda, and the destructor of a future from std::async waits
    // for the thread to end. The code after the lambda therefore runs without the worker. watch
    // and address are declared outside, so the references the thread holds to them stay valid.
    const SyncReport report = [&] {
        std::future<SyncReport> running = std::async(std::launch::async, [&] {
            const std::unique_ptr<SqliteArchive> local = env_.openArchive();
            return SyncWithServer(*address, *local, options_.allMachines, watch.Progress(),
                                  options_.repair);
        });
        // wait_for returns as soon as the exchange is done, so the 200 ms limit how late a notice
        // may appear and do not delay the end. Notices are fetched and printed on this thread, not
        // on the worker.
        while (running.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
            if (const QString notice = watch.TakeNotice(); !notice.isEmpty()) {
                Error(notice);
            }
        }
        // get also passes on an exception thrown in the worker, which would otherwise be lost with
        // the thread.
        return running.get();
    }();
    // Printed before the outcome is looked at, so that refused entries are named even when the
    // exchange failed afterwards.
    for (const QString& refused : report.refused) {
        Error(refused);
    }
    if (!report.ok) {
        Error(report.localFailure ? report.message : SyncStatusText(report, *address));
        if (report.localFailure) {
            return ExitUsage;
        }
        return IsUnreachable(report.problem) ? ExitNoDevice : ExitNotArchived;
    }
    Out(SyncStatusText(report, *address) + u'\n');
    Out(CliText::tr("Gesendet: %1, %2; empfangen: %3, %4.")
            .arg(ReadOutCount(report.readOutsSent), EntryCount(report.entriesSent),
                 ReadOutCount(report.readOutsReceived), EntryCount(report.entriesReceived)) +
        u'\n');
    // Differences are checked before refused entries: a run with both ends with ExitChainBroken,
    // and the refusals have already been printed above.
    if (!report.differences.isEmpty()) {
        for (const QString& difference : report.differences) {
            Error(CliText::tr("Archiv-Server weicht ab: %1").arg(difference));
        }
        return ExitChainBroken;
    }
    return report.refused.isEmpty() ? ExitDone : ExitNotArchived;
}

// Finds the machine named in the options by an exact match of its serial number, or says that it
// is not there; callers then end with ExitUsage. It returns a copy, so the result does not depend
// on the list it was found in.
std::optional<ArchivedMachine> CliArchive::FindMachine() {
    for (const ArchivedMachine& m : store_->Machines()) {
        if (m.serial == options_.serial) {
            return m;
        }
    }
    Error(QCoreApplication::translate("CliArchive", "Das Gerät %1 ist nicht im Archiv %2.")
              .arg(options_.serial, QDir::toNativeSeparators(store_->Location())));
    return std::nullopt;
}

// A machine without a valid first day starts today. Together with PeriodEnd, a machine with
// neither a first nor a last day gets a period of one day, today.
QDate CliArchive::FirstDay(const ArchivedMachine& machine) const {
    return machine.first.isValid() ? machine.first : env_.clock->LocalNow().date();
}

// An end given in the options is returned as it stands, even if it lies before from. The default
// end is raised to from instead: with the last day on the 10th and from on the 15th, the period is
// the 15th alone.
QDate CliArchive::PeriodEnd(const ArchivedMachine& machine, QDate from) {
    if (options_.to) {
        return *options_.to;
    }
    return std::max(machine.last.isValid() ? machine.last : env_.clock->LocalNow().date(), from);
}

int CliArchive::Machines() {
    const std::vector<ArchivedMachine> machines = store_->Machines();
    // Filled in the order of machines, because both the JSON and the table below pair the two
    // lists by index.
    std::vector<QString> farms;
    for (const ArchivedMachine& m : machines) {
        farms.push_back(store_->Farm(m.serial));
    }
    if (options_.json) {
        Out(QString::fromUtf8(MachinesJson(machines, farms)));
        return ExitDone;
    }
    QList<QStringList> rows = {{CliText::tr("Gerät"), CliText::tr("erster Tag"),
                                CliText::tr("letzter Tag"), CliText::tr("Kastrationen"),
                                CliText::tr("Tagesaufzeichnungen"), CliText::tr("Betrieb")}};
    for (size_t i = 0; i < machines.size(); ++i) {
        const ArchivedMachine& m = machines[i];
        rows << QStringList{m.serial,
                            m.first.isValid() ? m.first.toString(IsoDate) : QStringLiteral("–"),
                            m.last.isValid() ? m.last.toString(IsoDate) : QStringLiteral("–"),
                            env_.locale.toString(qlonglong(m.castrations)),
                            env_.locale.toString(qlonglong(m.daily)),
                            farms[i]};
    }
    // The numbers are zero-based positions in the header row above, here the castrations and the
    // daily records. A column inserted further left shifts them, as with the other calls of
    // Columns.
    Out(Columns(rows, {3, 4}).join(u'\n') + u'\n');
    return ExitDone;
}

int CliArchive::Days() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    // from must be settled first, because the default end depends on it.
    const QDate from = options_.from.value_or(FirstDay(*machine));
    const QDate to = PeriodEnd(*machine, from);
    const std::vector<ArchivedDay> days = ArchiveDays(*store_, machine->serial, from, to);
    if (options_.json) {
        Out(QString::fromUtf8(DaysJson(days)));
        return ExitDone;
    }
    const QLocale& locale = env_.locale;
    const QString none = QStringLiteral("–");
    QList<QStringList> rows = {{CliText::tr("Datum"), CliText::tr("Kastrationen"),
                                CliText::tr("links"), CliText::tr("rechts"), CliText::tr("Mitte"),
                                CliText::tr("Tageszähler"), CliText::tr("Quelle"),
                                CliText::tr("Komplikationen"), CliText::tr("Bemerkungen")}};
    for (const ArchivedDay& d : days) {
        // The daily counter has three states: a dash for a day without a daily record, a question
        // mark for a record without a usable count, and otherwise the number. Left, right and
        // middle show a dash when castrations is not set, so that a missing split does not look
        // like zeros.
        rows << QStringList{d.date.toString(IsoDate),
                            locale.toString(d.Counted()),
                            d.castrations ? locale.toString(d.left) : none,
                            d.castrations ? locale.toString(d.right) : none,
                            d.castrations ? locale.toString(d.middle) : none,
                            !d.dailyRecord ? none
                            : d.daily      ? locale.toString(*d.daily)
                                           : QStringLiteral("?"),
                            DaySourceName(d.source),
                            d.complications ? ComplicationsText(*d.complications) : QString(),
                            d.note ? d.note->text : QString()};
    }
    // The line of totals follows the table only; the JSON above leaves adding up to its reader.
    Out(Columns(rows, {1, 2, 3, 4, 5}).join(u'\n') + u'\n' + DayTotalsText(SumDays(days), locale) +
        u'\n');
    return ExitDone;
}

// Enters the complications of one day, and a note if one is given. What the options leave out
// about the person is filled in from the last entry of that day before the new one is stored.
int CliArchive::EnterComplications() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    const QDateTime now = env_.clock->LocalNow();
    // Today itself is allowed, only later days are refused. The same reading of the clock also
    // stamps the entry, so midnight cannot fall between the check and the stamp.
    if (options_.day > now.date()) {
        Error(QCoreApplication::translate("CliArchive",
                                          "%1 liegt nach heute: Komplikationen werden für "
                                          "einen Arbeitstag eingetragen, der war.")
                  .arg(options_.day.toString(IsoDate)));
        return ExitUsage;
    }
    // A correction names only what changes; the person of the day stays unless another is named.
    const std::vector<DayComplications> standing =
        store_->Complications(machine->serial, options_.day, options_.day);
    // Cuts the time to whole seconds by taking off its own milliseconds: 14:05:09.730 less 730 ms
    // is 14:05:09.000.
    const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
    DayComplications day;
    day.date = options_.day;
    day.counts = options_.complications;
    day.person = options_.person.value_or(standing.empty() ? QString() : standing.back().person);
    // A certificate belongs to a person, so it is carried over only while the person stays the
    // same. If the day stands with person A and certificate 12, a correction without a person
    // keeps both; one that names B without a certificate stores B with an empty one.
    const bool samePerson = !standing.empty() && standing.back().person == day.person;
    day.certificate =
        options_.certificate.value_or(samePerson ? standing.back().certificate : QString());
    day.user = here.user;
    day.computer = here.computer;
    day.written = here.pcTime;
    if (const ArchiveOutcome stored = store_->AddComplications(machine->serial, day); !stored.ok) {
        Error(stored.message);
        return ExitNotArchived;
    }
    // The note is a record of its own, written after the complications and with the same stamp. If
    // it fails, the command ends with ExitNotArchived although the complications have already been
    // accepted by the store.
    if (options_.note) {
        const DayNote note{day.date, *options_.note, here.user, here.computer, here.pcTime};
        if (const ArchiveOutcome stored = store_->AddNote(machine->serial, note); !stored.ok) {
            Error(stored.message);
            return ExitNotArchived;
        }
    }
    QString line = QCoreApplication::translate("CliArchive", "%1, Gerät %2: %3")
                       .arg(day.date.toString(IsoDate), machine->serial, ComplicationsText(day));
    if (!day.person.isEmpty()) {
        line += QCoreApplication::translate("CliArchive", "; sachkundige Person: %1")
                    .arg(day.certificate.isEmpty()
                             ? day.person
                             : QCoreApplication::translate("CliArchive", "%1 (Nachweis %2)")
                                   .arg(day.person, day.certificate));
    }
    Out(line + u'\n');
    return ExitDone;
}

// Lists the days of the period on which a duty is still open. The exit code says the same as the
// output: ExitOpenDuties if there is at least one such day, for JSON as well as for the table, so
// a script need not read the text.
int CliArchive::Duties() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    const QDate from = options_.from.value_or(FirstDay(*machine));
    const QDate to = PeriodEnd(*machine, from);
    // Takes and drops a failure left by an earlier read, such as the one in FindMachine, so that
    // the check below speaks only for the two reads in between.
    store_->TakeReadFailure();
    const std::vector<OpenDay> open = OpenDays(ArchiveDays(*store_, machine->serial, from, to),
                                               store_->ReadOuts(machine->serial));
    // An archive that could not be read must not look like one with nothing open.
    if (const QString failure = store_->TakeReadFailure(); !failure.isEmpty()) {
        Error(failure);
        return ExitUsage;
    }
    if (options_.json) {
        Out(QString::fromUtf8(DutiesJson(open)));
        return open.empty() ? ExitDone : ExitOpenDuties;
    }
    if (open.empty()) {
        Out(QCoreApplication::translate("CliArchive", "Gerät %1: von %2 bis %3 ist kein Tag offen.")
                .arg(machine->serial, from.toString(IsoDate), to.toString(IsoDate)) +
            u'\n');
        return ExitDone;
    }
    QList<QStringList> rows = {
        {CliText::tr("Datum"), CliText::tr("Kastrationen"), CliText::tr("offen")}};
    for (const OpenDay& d : open) {
        QStringList missing;
        for (const MissingDuty duty : d.missing) {
            missing << MissingDutyName(duty);
        }
        rows << QStringList{d.date.toString(IsoDate), env_.locale.toString(d.castrations),
                            missing.join(QStringLiteral(", "))};
    }
    Out(Columns(rows, {1}).join(u'\n') + u'\n' +
        (open.size() == 1 ? CliText::tr("1 Tag offen")
                          : CliText::tr("%1 Tage offen").arg(env_.locale.toString(open.size()))) +
        u'\n');
    return ExitOpenDuties;
}

// The table and the JSON do not carry the same fields: the device clock and the tool version are
// only in the table, the origin and the time of receipt only in the JSON.
int CliArchive::ReadOuts() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    if (options_.json) {
        Out(QString::fromUtf8(ReadOutsJson(store_->ReadOuts(machine->serial))));
        return ExitDone;
    }
    const QLocale& locale = env_.locale;
    QList<QStringList> rows = {
        {CliText::tr("Nr."), CliText::tr("Ausgelesen am"), CliText::tr("Geräteuhr"),
         CliText::tr("Aufzeichnungen"), CliText::tr("im Gerät"), CliText::tr("neu"),
         CliText::tr("berichtigt"), CliText::tr("Rechner"), CliText::tr("Benutzer"),
         CliText::tr("Version"), CliText::tr("Prüfsumme (SHA-256)")}};
    for (const ArchivedReadOut& a : store_->ReadOuts(machine->serial)) {
        const ReadOut& r = a.readOut;
        rows << QStringList{QString::number(a.sequence),
                            r.pcTime.isValid() ? ReadOutPcTimeText(r.pcTime) : QStringLiteral("–"),
                            IsoTime(r.deviceTime),
                            ReadOutLogName(r.log),
                            locale.toString(r.held),
                            locale.toString(r.added),
                            locale.toString(r.corrected),
                            r.computer,
                            r.user,
                            r.toolVersion,
                            LinkText(a.link)};
    }
    Out(Columns(rows, {0, 4, 5, 6}).join(u'\n') + u'\n');
    return ExitDone;
}

// Writes the report as a PDF and then notes the handover to the farm. The order matters: the farm
// is settled before the period, whose default start depends on it, and the handover is recorded
// only after the PDF has been written, so none is noted for a report that could not be saved.
int CliArchive::Report() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    // A period never reaches past today: the later of this PC's clock and the machine's.
    const QDateTime now = env_.clock->LocalNow();
    const QDate latest = ReportLatestDay(*store_, machine->serial, now);
    if (options_.to && *options_.to > latest) {
        Error(QCoreApplication::translate(
                  "CliArchive",
                  "--to %1 liegt nach heute (%2): Ein Nachweis reicht höchstens bis heute.")
                  .arg(options_.to->toString(IsoDate), latest.toString(IsoDate)));
        return ExitUsage;
    }
    QString farm = store_->Farm(machine->serial);
    // A farm from the options is stored only if it differs from the one in the archive. If storing
    // fails, that is said, but the report is still made with the farm given.
    if (options_.farm && *options_.farm != farm) {
        farm = *options_.farm;
        if (const ArchiveOutcome stored = store_->SetFarm(machine->serial, farm); !stored.ok) {
            Error(stored.message);
        }
    }
    const QDate from = options_.from.value_or(ReportStart(*store_, *machine, farm, latest));
    const QDate to = options_.to.value_or(DefaultPeriodEnd(from, machine->last, latest));
    // Checked after both defaults have been filled in, because either end may come from the
    // options. A period whose two ends are equal is one day and passes.
    if (from > to) {
        Error(QCoreApplication::translate("CliArchive", "Der Zeitraum %1 bis %2 ist leer.")
                  .arg(from.toString(IsoDate), to.toString(IsoDate)));
        return ExitUsage;
    }
    const ArchiveReportData data =
        GatherArchiveReport(*store_, *machine, farm, from, to, now, options_.detail);
    QString error;
    if (!WriteArchiveReportPdf(options_.output, data, env_.locale, &error)) {
        Error(error);
        return ExitUsage;
    }
    // The PDF exists by now in each of these cases; the decision concerns only the handover. A
    // broken chain ends with its own exit code, an empty period gives a message but counts as
    // done, and a report without a farm ends silently. Only the last case goes on to the recording
    // below.
    switch (DecideHandover(data)) {
        case HandoverDecision::ChainBroken:
            Error(ChainBrokenReportMessage(data));
            return ExitChainBroken;
        case HandoverDecision::EmptyPeriod:
            Error(EmptyPeriodReportMessage(data, env_.locale));
            return ExitDone;
        case HandoverDecision::NoFarm:
            return ExitDone;
        case HandoverDecision::Handover:
            break;
    }
    if (const ArchiveOutcome noted = RecordHandover(*store_, data); !noted.ok) {
        Error(HandoverNotNotedMessage(noted.message));
        return ExitNotArchived;
    }
    return ExitDone;
}

// Exports the castrations of the period. Without an output file the lines go to standard output,
// so that they can be piped on.
int CliArchive::Csv() {
    const auto machine = FindMachine();
    if (!machine) {
        return ExitUsage;
    }
    const QDate from = options_.from.value_or(FirstDay(*machine));
    const QDate to = PeriodEnd(*machine, from);
    const QStringList lines = BuildCastrationCsv(store_->Castrations(machine->serial, from, to),
                                                 env_.clock->LocalNow().date(), machine->serial,
                                                 options_.serviceColumns, env_.locale);
    if (options_.output.isEmpty()) {
        // JoinTextLines already returns finished bytes, so they bypass Out and its conversion from
        // QString.
        OutBytes(JoinTextLines(lines));
        return ExitDone;
    }
    QString error;
    if (!SaveTextFile(options_.output, lines, &error)) {
        Error(error);
        return ExitUsage;
    }
    return ExitDone;
}

// Checks the chain of the machine named in the options, or of each machine when none is named. An
// archive without machines has nothing to break and ends with ExitDone, whereas a named machine
// that is not there ends with ExitUsage.
int CliArchive::Verify() {
    std::vector<ChainCheck> checks;
    if (options_.serial.isEmpty()) {
        checks = CheckChains(*store_);
        if (checks.empty()) {
            Out(QCoreApplication::translate("CliArchive", "Keine Geräte im Archiv %1.")
                    .arg(QDir::toNativeSeparators(store_->Location())) +
                u'\n');
            return ExitDone;
        }
    } else {
        const auto machine = FindMachine();
        if (!machine) {
            return ExitUsage;
        }
        checks.push_back(CheckChain(*store_, machine->serial));
    }
    // Both flags gather over the whole list, so that each machine's result is printed before the
    // exit code is chosen. A failed read outranks a broken chain: with one machine of each kind
    // the command ends with ExitNotArchived.
    bool intact = true;
    bool read = true;
    for (const ChainCheck& check : checks) {
        Out(ChainCheckLines(check, IsoTime).join(u'\n') + u'\n');
        intact = intact && check.Intact();
        read = read && check.failure.isEmpty();
    }
    // A store that could not be read as expected proves nothing either way.
    return !read ? ExitNotArchived : intact ? ExitDone : ExitChainBroken;
}

// Lists the machines by when their service is due. The day is read once and used for both the
// states and the ranking, so the two cannot disagree around midnight.
int CliArchive::MachinesDue() {
    const QDate today = env_.clock->LocalNow().date();
    const std::vector<DueMachine> due = MachinesByDue(MachineServiceStates(*store_, today), today);
    if (options_.json) {
        Out(QString::fromUtf8(DueMachinesJson(due)));
        return ExitDone;
    }
    const QLocale& locale = env_.locale;
    const QString none = QStringLiteral("–");
    QList<QStringList> rows = {{CliText::tr("Gerät"), CliText::tr("zuletzt ausgelesen"),
                                CliText::tr("Kastrationen 30 Tage"), CliText::tr("Service-Datum"),
                                CliText::tr("bis zum Service"), CliText::tr("fällig etwa"),
                                CliText::tr("Hinweis")}};
    for (const DueMachine& d : due) {
        const MachineServiceState& m = d.machine;
        rows << QStringList{m.serial,
                            IsoTime(m.lastReadOut),
                            locale.toString(m.castrationsLast30Days),
                            m.serviceDate ? m.serviceDate->toString(IsoDate) : none,
                            m.remaining ? locale.toString(qlonglong(*m.remaining)) : none,
                            d.dueBy ? d.dueBy->toString(IsoDate) : none,
                            DueMarksText(d, locale)};
    }
    Out(Columns(rows, {2, 4}).join(u'\n') + u'\n');
    return ExitDone;
}

// Shows the parameter changes of a machine, which need not be in the list of machines. FindMachine
// is therefore not asked first: a history or a snapshot of the parameters is enough to count as
// known, and a known machine without changes gives an empty list with ExitDone.
int CliArchive::Params() {
    const QString& serial = options_.serial;
    const std::vector<ParamChange> changes = ArchivedParamHistory(*store_, serial);
    const std::vector<ArchivedMachine> machines = store_->Machines();
    // The tests run from left to right and stop at the first that holds, so the snapshots are read
    // only when there are no changes.
    const bool known = !changes.empty() || !store_->ParamSnapshots(serial).empty() ||
                       std::any_of(machines.begin(), machines.end(),
                                   [&](const ArchivedMachine& m) { return m.serial == serial; });
    if (!known) {
        FindMachine();  // says that it is not there
        return ExitUsage;
    }
    const QLocale& locale = env_.locale;
    if (options_.json) {
        Out(QString::fromUtf8(ParamChangesJson(changes, locale)));
        return ExitDone;
    }
    QList<QStringList> rows = {{CliText::tr("Zeit"), CliText::tr("Nr."), CliText::tr("Parameter"),
                                CliText::tr("alt"), CliText::tr("neu"), CliText::tr("durch"),
                                CliText::tr("Rechner"), CliText::tr("Benutzer")}};
    for (const ParamChange& c : changes) {
        // c.index is used directly as a position in ParDefs(), so it must lie within that table.
        // The parameter names are translated in the context ParDefs, not in that of this command.
        rows << QStringList{
            ReadOutPcTimeText(c.seen.pcTime),
            QString::number(c.index),
            QCoreApplication::translate("ParDefs", ParDefs()[size_t(c.index)].Name),
            c.old ? ParamValueText(c.index, *c.old, locale) : QStringLiteral("?"),
            ParamValueText(c.index, c.value, locale),
            c.by == ChangedBy::Tool ? CliText::tr("Werkzeug") : CliText::tr("Maschine"),
            c.seen.computer,
            c.seen.user};
    }
    Out(Columns(rows, {1}).join(u'\n') + u'\n');
    return ExitDone;
}

}  // namespace kv4100
