#pragma once

#include <QLocale>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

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
    ExitChainBroken = 5,  // archive verify: a read-out's records were changed by hand
};

struct CliEnvironment {
    QString canChoice;   // KV4100_CAN unless --can is given
    QString simOptions;  // KV4100_SIM
    const Clock* clock = nullptr;
    QLocale locale = QLocale::system();
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false;
    // The archive the records commands merge into and the archive commands read; empty: none.
    QString archivePath;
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

    // Runs the ticks until done() holds, the main board falls silent (when it must stay up), or
    // timeoutMs has passed (when given).
    Wait RunUntil(const std::function<bool()>& done, std::optional<int> timeoutMs,
                  bool needsMainBoard, const std::function<void()>& eachTick = {});
    bool WaitForMainBoard();
    // Reads one parameter, asking again every half second, until its reply has arrived.
    Wait ReadParam(int index);
    int Silent();
    int Status();
    int ParamsRead();
    int ParamsWrite();
    int ParamsSet();
    int ClockSet();
    int Records(bool castrations);
    int WriteResult(const QStringList& lines);
    void Error(const QString& text);
    void AttachArchive();

    // Archive messages go to standard error as lines of their own.
    class ArchiveLines final : public ArchiveView {
      public:
        explicit ArchiveLines(CliRunner& runner) : runner_(runner) {}
        void ArchiveMessage(const QString& text) override { runner_.Error(text); }
        void ArchiveChanged() override {}

      private:
        CliRunner& runner_;
    };

    CliOptions options_;
    CliEnvironment env_;
    CliViews views_;
    std::unique_ptr<ArchiveStore> archive_;
    ArchiveLines archiveLines_{*this};
    std::unique_ptr<DeviceSession> session_;
    ProgressMeter progress_;
};

}  // namespace kv4100
