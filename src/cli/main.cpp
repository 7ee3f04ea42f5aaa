#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/SqliteArchive.h"
#include "cli/CliOptions.h"
#include "cli/CliRunner.h"
#include "core/ConsoleStreams.h"
#include "core/Version.h"
#include "i18n/Translations.h"
#include "startup/AdapterFactory.h"
#include "sync/ServerSync.h"

#ifdef Q_OS_WIN
#include <io.h>
#define KV4100_ISATTY _isatty
#define KV4100_FILENO _fileno
#else
#include <unistd.h>
#define KV4100_ISATTY isatty
#define KV4100_FILENO fileno
#endif

namespace {

// The reports (and the drug log as PDF) are laid out and painted with Qt's fonts, which need a
// GUI application; every other command runs without one. Without a display the reports need
// none either.
bool WritesReport(int argc, char** argv) {
    bool reports = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "archive") == 0 || std::strcmp(argv[i], "service") == 0) {
            reports = true;
        } else if (reports &&
                   (std::strcmp(argv[i], "report") == 0 || std::strcmp(argv[i], "druglog") == 0)) {
            return true;
        }
    }
    return false;
}

// Scripts download several machines side by side into one archive: a merge waits for the
// others' merges longer than the window would let its user wait. KV4100_ARCHIVE_WAIT gives
// the seconds.
std::chrono::milliseconds ArchiveWait() {
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("KV4100_ARCHIVE_WAIT", &given);
    return std::chrono::seconds(given && seconds >= 0 ? seconds : 60);
}

}  // namespace

int main(int argc, char** argv) {
    const kv4100::ConsoleStreams streams;  // the files written to standard output stay as they are
    std::unique_ptr<QCoreApplication> application;
    if (WritesReport(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt's CAN plugins report on standard error what they miss while they look for interfaces
    // ("Cannot load library pcanbasic" for every lookup without PEAK's library); the command says
    // itself why an adapter cannot be opened. QT_LOGGING_RULES still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    // The window's name, so that both find the same archive in the user's data folder.
    QCoreApplication::setApplicationName(QStringLiteral("kv4100"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!kv4100::SetUpUiLanguage(arguments, "kv4100-cli")) {
        return kv4100::ExitUsage;
    }
    QString error;
    const auto options = kv4100::ParseCliArguments(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "kv4100-cli: %s\n%s\n", qPrintable(error),
                     qPrintable(kv4100::CliUsageHint()));
        return kv4100::ExitUsage;
    }
    if (options->command == kv4100::CliCommand::Help ||
        options->command == kv4100::CliCommand::Version) {
        const QByteArray text = options->command == kv4100::CliCommand::Help
                                    ? kv4100::CliUsage().toLocal8Bit()
                                    : QByteArray("kv4100-cli ") + kv4100::VersionNumber + '\n';
        const bool written =
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
        if (std::fflush(stdout) != 0 || !written) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QCoreApplication::translate(
                             "CliRunner", "Die Standardausgabe kann nicht geschrieben werden.")));
            return kv4100::ExitUsage;
        }
        return kv4100::ExitDone;
    }
    kv4100::CliEnvironment environment;
    environment.canChoice = qEnvironmentVariable("KV4100_CAN");
    environment.createAdapter = [simOptions = qEnvironmentVariable("KV4100_SIM")](
                                    const QString& choice, const kv4100::Clock& clock,
                                    QString* warning) {
        return kv4100::CreateAdapter(choice, simOptions, clock, warning);
    };
    environment.openArchive = [] {
        return std::make_unique<kv4100::SqliteArchive>(kv4100::DefaultArchivePath(), ArchiveWait());
    };
    environment.openSettings = [] {
        return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("kv4100"),
                                           QStringLiteral("kv4100"));
    };
    environment.archiveServer = kv4100::ConfiguredServerUri(environment.openSettings().get());
    environment.errIsTerminal = KV4100_ISATTY(KV4100_FILENO(stderr)) != 0;
    return kv4100::CliRunner(*options, environment).Run();
}
