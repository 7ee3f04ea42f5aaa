#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kv4100 {

enum class CliCommand {
    Help,
    Version,
    Status,
    ParamsRead,
    ParamsWrite,
    ParamsSet,
    ClockSet,
    RecordsCastrations,
    RecordsDaily,
    ArchiveMachines,
    ArchiveDays,
    ArchiveReadOuts,
    ArchiveReport,
    ArchiveCsv,
    ArchiveVerify,
    ArchiveParams,
    ArchiveSync,
    ArchiveServerSetup,
    ArchiveBackup,
    ArchiveExport,
    ArchiveImport,
    ArchiveComplications,
    ArchiveDuties,
    ArchiveMedicine,
    ArchiveDrugLog,
    ArchivePersons,
    ArchiveReview,
    ServiceReport,
};

// The commands that work on the archive alone, without an adapter.
bool IsArchiveCommand(CliCommand command);

struct CliOptions {
    CliCommand command = CliCommand::Help;
    std::optional<QString> can;   // --can, in place of KV4100_CAN
    int timeoutMs = 10000;        // waiting for the main board
    bool json = false;            // status
    QString output;               // -o; empty: standard output
    QString file;                 // params write; archive backup, import
    int paramIndex = -1;          // params set
    QString paramValue;           // params set
    bool serviceColumns = false;  // records castrations --service
    bool noArchive = false;       // records, params, clock: --no-archive
    bool strict = false;          // records: --strict, a status of its own for unreadable records
    bool force = false;           // params set, params write: values that are not plausible too
    QString serial;               // archive: the machine; empty for every machine
    std::optional<QDate> from;    // archive: --from, the period's first day
    std::optional<QDate> to;      // archive: --to, its last day
    std::optional<QString> farm;  // archive report, export: --farm
    QStringList serials;          // archive export: --serial, once per machine
    bool due = false;             // archive machines: --due
    bool detail = false;          // archive report: --detail, every castration of the period
    bool server = false;          // archive: --server, the practice's server in place of the file
    bool allMachines = false;     // archive sync: --all-machines
    bool repair = false;          // archive sync: --repair, sends again what the server lost
    QString group;                // archive server setup: --group, the technicians' role
    std::optional<QString> technician;  // service report: --technician, remembered
    // archive complications: the day, the piglets per kind of complication (all zero: "none"),
    // and --person, --certificate and --note
    QDate day;
    std::array<int, 5> complications{};
    std::optional<QString> person;
    std::optional<QString> certificate;
    std::optional<QString> note;
    // archive medicine, persons, review: what to do ("add", "list"; persons also "check",
    // "course"), the medicine's or person's name, and the medicine's fields
    QString action;
    QString name;
    std::optional<QString> supplier;
    std::optional<QString> proof;
    std::optional<QString> vet;
    std::optional<int> withdrawal;
    std::optional<QString> dose;
    std::optional<QDate> since;
    bool discontinued = false;
    std::optional<QDate> certified;  // archive persons add
};

// The command line without the program's name. Nothing and *error set on a usage error.
std::optional<CliOptions> ParseCliArguments(const QStringList& arguments, QString* error);

QString CliUsage();
// The line after a usage error, in place of the whole help.
QString CliUsageHint();

}  // namespace kv4100
