#pragma once

#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "archive/SqliteArchive.h"
#include "cli/CliOptions.h"
#include "cli/CliViews.h"
#include "cli/ProgressMeter.h"
#include "core/Clock.h"
#include "session/DeviceSession.h"

namespace kv4100 {

// Exit status of kv4100-cli.
enum CliExit {
    ExitDone = 0,
    ExitNoDevice = 1,     // adapter not opened, main board silent or never heard
    ExitUsage = 2,        // bad command line, unreadable or unwritable file, bad value
    ExitPartly = 3,       // done, but lines or parameters were left out
    ExitNotArchived = 4,  // the file was written, the records were not archived
    ExitChainBroken = 5,  // archive verify: a read-out's records were changed by hand
    // records --strict: done, but the device holds records that could not be read
    ExitUnreadable = 6,
    // archive duties: a day with castrations lacks its complications or its read-out
    ExitOpenDuties = 6,
};

struct CliEnvironment {
    QString canChoice;  // KV4100_CAN unless --can is given
    // Makes the adapter of a choice (KV4100_CAN's forms); a choice that gives none says why in
    // `warning`.
    std::function<std::unique_ptr<TPCANBasic>(const QString& choice, const Clock& clock,
                                              QString* warning)>
        createAdapter;
    const Clock* clock = nullptr;
    QLocale locale = QLocale::system();
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false;
    // Opens the laptop's archive the records commands merge into, the archive commands read and
    // the sync exchanges with the server; nothing: no archive.
    std::function<std::unique_ptr<SqliteArchive>()> openArchive;
    // Where the technician's name for the service report is remembered, as the window's;
    // nothing: nowhere.
    std::function<std::unique_ptr<QSettings>()> openSettings;
    // The practice's archive server as configured (KV4100_ARCHIVE_SERVER or the window's
    // setting); empty: none.
    QString archiveServer;
};

// Runs one command of kv4100-cli on a device session: the same subsystems, codecs and file
// writers as the window, driven by the same two ticks.
class CliRunner {
  public:
    CliRunner(CliOptions options, CliEnvironment environment);
    ~CliRunner();

    int Run();

  private:
    enum class Wait { Done, MainBoardSilent, TimedOut };

    // Runs the ticks until done() holds, the main board falls silent (when it must stay up:
    // nothing at all from it, record frames included, for the lamp's 3 s), or timeoutMs has
    // passed (when given).
    Wait RunUntil(const std::function<bool()>& done, std::optional<int> timeoutMs,
                  bool needsMainBoard, const std::function<void()>& eachTick = {});
    // Runs the read-all started to its end; MainBoardSilent when it ended because the main board
    // fell silent.
    Wait RunReadAll(const std::function<void()>& eachTick = {});
    bool WaitForMainBoard();
    // Reads one parameter, asking again every half second, until its reply has arrived.
    Wait ReadParam(int index);
    int Silent();
    // Lets the snapshot of a read-all and the write events take their last replies (a few ticks,
    // at most their patience) so they reach the archive before the program ends.
    void SettleServiceRecords();
    int Status();
    int ParamsRead();
    int ParamsWrite();
    int ParamsSet();
    int ClockSet();
    // CliServiceReport.cpp
    int ServiceReport();
    QString Technician();
    // `exit` unless the command itself went well but something was not archived.
    int ArchivedOr(int exit) const;
    int Records(bool castrations);
    // The progress line of the download of `log` while it runs.
    void ShowProgress(LogKind log);
    // The file of a settled download and the closing line that says where it went.
    int WriteDownload(const CastrationDownload& download);
    int WriteDownload(const DailyDownload& download);
    // Writes the result to the file of -o or to standard output.
    int WriteResult(const QStringList& lines);
    // Where the result went, for the line that ends a command: the file as given, or nothing
    // for standard output.
    QString OutputName() const;
    // Standard output; false (and said so) when it cannot take the bytes (a full disk).
    bool WriteOut(const QByteArray& bytes);
    void Error(const QString& text);
    void AttachArchive();
    void ShowArchiveLines();

    // What the archive says about the merges, kept until the progress line has ended; the
    // lines then go to standard error as lines of their own.
    class ArchiveLines final : public ArchiveView {
      public:
        void ArchiveMessage(const QString& text) override { lines_ << text; }
        void ArchiveChanged() override {}
        void RecordsNotArchived() override { notArchived_ = true; }
        QStringList Take() { return std::exchange(lines_, {}); }
        bool NotArchived() const { return notArchived_; }

      private:
        QStringList lines_;
        bool notArchived_ = false;
    };

    CliOptions options_;
    CliEnvironment env_;
    CliViews views_;
    std::unique_ptr<SqliteArchive> archive_;
    ArchiveLines archiveLines_;
    std::unique_ptr<DeviceSession> session_;
    ProgressMeter progress_;
};

}  // namespace kv4100
