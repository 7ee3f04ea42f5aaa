#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "archive/ArchiveDays.h"
#include "archive/ArchiveStore.h"
#include "archive/DayDuties.h"
#include "archive/PersonDeadlines.h"
#include "cli/CliOptions.h"
#include "cli/CliRunner.h"
#include "history/DueMachines.h"
#include "history/ParamHistory.h"
#include "server/ServerAddress.h"

namespace kv4100 {

// The archive commands of kv4100-cli: they read the archive file (the report also notes its
// handover) and need no adapter.
class CliArchive {
  public:
    CliArchive(const CliOptions& options, const CliEnvironment& environment);
    ~CliArchive();

    int Run();

  private:
    // Opens the archive for reading; false after saying why.
    bool OpenArchive();
    // Opens the practice's server in its place (--server): ExitDone, or the exit status after
    // saying why not.
    int OpenServer();
    // The configured server; nothing after saying why there is none.
    std::optional<ServerAddress> ServerAddressOrSay();
    int Sync();
    int ServerSetUp();
    // The machine named on the command line; nothing after saying that it is not there.
    std::optional<ArchivedMachine> FindMachine();
    // The machine's first day with a record; today for a machine without any.
    QDate FirstDay(const ArchivedMachine& machine) const;
    QDate PeriodEnd(const ArchivedMachine& machine, QDate from);
    int Machines();
    int Days();
    // archive complications: the day's entry, and its note where --note is given.
    int EnterComplications();
    int Duties();
    int ReadOuts();
    int Report();
    int Csv();
    int Verify();
    int Params();
    int MachinesDue();
    // CliFarmRecords.cpp
    int Medicines();
    int DrugLog();
    int Persons();
    int Review();
    // CliArchiveFile.cpp: the archive as a file of its own
    int Backup();
    int Export();
    int Import();
    int RunCommand();
    // To standard output; a failed write or flush is remembered, and Run ends with ExitUsage.
    void Out(const QString& text);
    void OutBytes(const QByteArray& bytes);
    void Error(const QString& text);

    const CliOptions& options_;
    const CliEnvironment& env_;
    std::unique_ptr<ArchiveStore> store_;
    bool outFailed_ = false;
};

// The JSON the archive commands print: one array, an object per line, keys in a fixed order.
QByteArray MachinesJson(const std::vector<ArchivedMachine>& machines,
                        const std::vector<QString>& farms);
QByteArray DaysJson(const std::vector<ArchivedDay>& days);
// The read-outs; with "received" and "by" where the server took them.
QByteArray ReadOutsJson(const std::vector<ArchivedReadOut>& readOuts);
// archive duties --json: the open days with what each lacks.
QByteArray DutiesJson(const std::vector<OpenDay>& days);
// archive params --json: the changes oldest first, the values as the parameter grid shows them.
QByteArray ParamChangesJson(const std::vector<ParamChange>& changes, const QLocale& locale);
// archive machines --due --json: the machines by what is due first.
QByteArray DueMachinesJson(const std::vector<DueMachine>& machines);
// archive medicine list --json, archive persons --json (with whether the next check or course
// has passed or is within 90 days of `today`), archive review list --json.
QByteArray MedicinesJson(const std::vector<Medicine>& medicines);
QByteArray PersonsJson(const std::vector<PersonDeadlines>& persons, QDate today);
QByteArray ReviewsJson(const std::vector<FarmReview>& reviews);

}  // namespace kv4100
