#include <QCoreApplication>
#include <cstdio>

#include "archive/SqliteArchive.h"
#include "cli/CliOptions.h"
#include "cli/CliRunner.h"
#include "core/ConsoleStreams.h"
#include "core/Version.h"
#include "i18n/Translations.h"

#ifdef Q_OS_WIN
#include <io.h>
#define KV4100_ISATTY _isatty
#define KV4100_FILENO _fileno
#else
#include <unistd.h>
#define KV4100_ISATTY isatty
#define KV4100_FILENO fileno
#endif

int main(int argc, char** argv) {
    const kv4100::ConsoleStreams streams;  // the files written to standard output stay as they are
    QCoreApplication app(argc, argv);
    // The window's name, so that both find the same archive in the user's data folder.
    QCoreApplication::setApplicationName(QStringLiteral("kv4100"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!kv4100::SetUpUiLanguage(arguments, "kv4100-cli")) {
        return kv4100::ExitUsage;
    }
    QString error;
    const auto options = kv4100::ParseCliArguments(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(kv4100::CliUsage()));
        return kv4100::ExitUsage;
    }
    if (options->command == kv4100::CliCommand::Help) {
        std::fputs(qPrintable(kv4100::CliUsage()), stdout);
        return kv4100::ExitDone;
    }
    if (options->command == kv4100::CliCommand::Version) {
        std::printf("kv4100-cli %s\n", kv4100::VersionNumber);
        return kv4100::ExitDone;
    }
    kv4100::CliEnvironment environment;
    environment.canChoice = qEnvironmentVariable("KV4100_CAN");
    environment.simOptions = qEnvironmentVariable("KV4100_SIM");
    environment.archivePath = kv4100::DefaultArchivePath();
    environment.errIsTerminal = KV4100_ISATTY(KV4100_FILENO(stderr)) != 0;
    return kv4100::CliRunner(*options, environment).Run();
}
