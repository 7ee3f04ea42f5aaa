/*
 * Runs the simulator as a console program: it sets the language, reads the command line,
 * optionally opens a recording, starts the bus runner and then stays in the Qt event loop until
 * told to quit. Help and version end with code 0 before the runner exists. Bad arguments, a
 * recording that cannot be opened and a failed start end with code 2.
 */
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "core/ConsoleStreams.h"
#include "core/Version.h"
#include "i18n/Translations.h"
#include "sim/SimBusRunner.h"
#include "sim/SimCommandLine.h"

using namespace kv4100;

namespace {

constexpr int BadArguments = 2;

int Fail(const QString& reason) {
    std::fprintf(stderr, "kv4100-sim: %s\n", qPrintable(reason));
    return BadArguments;
}

}  // namespace

int main(int argc, char** argv) {
    const ConsoleStreams streams;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kv4100-sim");

    QStringList arguments = QCoreApplication::arguments();
    // The language comes first because messages produced further down are translated.
    if (!SetUpUiLanguage(arguments, "kv4100-sim")) {
        return BadArguments;
    }
    QString error;
    const auto command = ParseSimCommandLine(arguments, &error);
    if (!command) {
        return Fail(error + u'\n' +
                    QCoreApplication::translate("SimProgram", "Hilfe: kv4100-sim --help"));
    }
    if (command->showHelp) {
        std::fputs(qPrintable(command->helpText), stdout);
        return 0;
    }
    if (command->showVersion) {
        std::printf("kv4100-sim %s\n", VersionNumber);
        return 0;
    }

    // A virtual bus named by address goes into the trace by its channel name, as candump names it.
    TraceWriter trace(command->interface.section(u'/', -1).toUtf8());
    // trace is declared before runner, so it outlives the runner that is handed a pointer to it.
    SimBusRunner runner(command->options);
    if (!command->recordPath.isEmpty()) {
        error = trace.Start(command->recordPath, QDateTime::currentDateTime(),
                            std::chrono::steady_clock::now());
        if (!error.isEmpty()) {
            return Fail(error);
        }
        runner.SetTrace(&trace);
    }
    // Connected before Start, so that a notice raised while starting is printed too.
    QObject::connect(&runner, &SimBusRunner::Notice, &app, [](const QString& text) {
        std::fprintf(stderr, "kv4100-sim: %s\n", qPrintable(text));
        std::fflush(stderr);
    });
    if (!runner.Start(command->plugin, command->interface, &error)) {
        return Fail(error);
    }
    if (command->quitAfter) {
        QTimer::singleShot(int(command->quitAfter->count()), &app, &QCoreApplication::quit);
    }
    const QString started = QCoreApplication::translate("SimProgram", "Kestrivon4100 %1 auf %2:%3")
                                .arg(QString::number(command->options.serialNumber),
                                     command->plugin, command->interface);
    std::fprintf(stdout, "kv4100-sim: %s\n", qPrintable(started));
    // Piped output is usually block-buffered; without the flush a waiting script might not see
    // this line while exec() runs.
    std::fflush(stdout);
    return app.exec();
}
