#include <QApplication>
#include <QSettings>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/ArchiveViewer.h"
#include "app/WindowLayout.h"
#include "app/fMain.h"
#include "archive/SqliteArchive.h"
#include "core/ConsoleStreams.h"
#include "core/RegexJit.h"
#include "core/Version.h"
#include "desktop/DocumentOpener.h"
#include "desktop/SingleInstance.h"
#include "i18n/Translations.h"
#include "startup/AdapterFactory.h"

namespace {

constexpr int BadArguments = 2;

const char Usage[] = QT_TRANSLATE_NOOP(
    "kv4100",
    "Aufruf: kv4100 [service] [--lang de|en]\n"
    "       kv4100 --archive DATEI [--lang de|en]\n"
    "\n"
    "Das Servicewerkzeug für den Kestrivon4100.\n"
    "\n"
    "  service     zeigt auch die Seiten Parameter und Log und die Gassensorwerte der\n"
    "              Kastrationen (auch -service, /service)\n"
    "  --archive DATEI\n"
    "              öffnet eine Archivdatei (eine Sicherung, den Export für einen Betrieb)\n"
    "              nur zum Ansehen und Drucken, in einem Fenster ohne Gerät\n"
    "  --lang      Sprache des Fensters: de oder en (Vorgabe: die des Desktops, sonst\n"
    "              Englisch; auch KV4100_LANG)\n"
    "  --help      diese Hilfe\n"
    "  --version   Version\n"
    "\n"
    "Umgebung: KV4100_CAN wählt den CAN-Adapter (pcan, sim, PLUGIN:SCHNITTSTELLE oder\n"
    "replay:DATEI[@4x] für eine Aufzeichnung im candump-Format),\n"
    "KV4100_SIM die Optionen des simulierten Geräts (siehe kv4100-sim --help).\n"
    "Ohne Fenster: kv4100-cli --help.\n");

// --help, --version and a wrong --lang are answered without a window.
bool AsksWithoutWindow(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "--help") == 0) {
            return true;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return kv4100::TakeLanguageOption(arguments).wrong;
}

// Answers on standard output (or the error on standard error) without opening a window, so that
// it works where no desktop is.
int AnswerWithoutWindow(int argc, char** argv) {
    const kv4100::ConsoleStreams streams;
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!kv4100::SetUpUiLanguage(arguments, "kv4100")) {
        return BadArguments;
    }
    for (const QString& argument : std::as_const(arguments)) {
        if (argument == u"--version") {
            std::printf(
                "%s\n",
                qPrintable(kv4100::VersionCaption(QStringLiteral("Wendolux Kestrivon4100"))));
            return 0;
        }
        if (argument == u"--help") {
            break;
        }
    }
    std::fputs(qPrintable(QCoreApplication::translate("kv4100", Usage)), stdout);
    return 0;
}

// `--archive FILE` (or `--archive=FILE`) taken from the arguments: the file to look at; empty
// when the name is missing; nothing without the option.
std::optional<QString> TakeArchiveToView(QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--archive") {
            const QString file = i + 1 < arguments.size() ? arguments[i + 1] : QString();
            arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
            return file;
        }
        if (arguments[i].startsWith(u"--archive=")) {
            const QString file = arguments[i].mid(10);
            arguments.removeAt(i);
            return file;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    kv4100::TurnOffRegexJitUnderMingw();  // before the server threads match their first one
    if (AsksWithoutWindow(argc, argv)) {
        return AnswerWithoutWindow(argc, argv);
    }
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (!kv4100::SetUpUiLanguage(arguments, "kv4100")) {
        return BadArguments;
    }
    kv4100::ApplyWindowFont();
    const kv4100::SystemClock clock;
    if (const auto file = TakeArchiveToView(arguments)) {
        if (file->isEmpty()) {
            std::fprintf(stderr, "kv4100: %s\n",
                         qPrintable(QCoreApplication::translate(
                             "kv4100", "--archive braucht den Namen einer Archivdatei.")));
            return BadArguments;
        }
        // Only looking at a file: no device, no archive of this computer, no second-copy guard.
        kv4100::ArchiveViewer::Services viewer;
        viewer.path = *file;
        viewer.clock = &clock;
        viewer.openDocument = kv4100::ShellOpenDocument;
        auto* window = new kv4100::ArchiveViewer(std::move(viewer));
        window->show();
        return QApplication::exec();
    }

    kv4100::TfrmMain::Services services;
    services.clock = &clock;
    services.arguments = arguments;
    services.createAdapter = [&clock] {
        // A choice that gives no adapter is reported by the window's first tick, as any adapter
        // that cannot be opened.
        QString warning;
        return kv4100::CreateAdapter(qEnvironmentVariable("KV4100_CAN"),
                                     qEnvironmentVariable("KV4100_SIM"), clock, &warning);
    };
    services.ensureSingleInstance = kv4100::EnsureSingleInstance;
    services.openDocument = kv4100::ShellOpenDocument;
    services.openArchive = [] {
        return std::make_unique<kv4100::SqliteArchive>(kv4100::DefaultArchivePath());
    };
    // Named as the data folder: ~/.config/kv4100/kv4100.conf, on Windows the registry key
    // HKEY_CURRENT_USER\Software\kv4100\kv4100.
    services.openSettings = [] {
        return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("kv4100"),
                                           QStringLiteral("kv4100"));
    };

    kv4100::TfrmMain window(std::move(services));
    if (!window.IsFirstCopy()) {
        return 0;  // the running copy has been brought to the front
    }
    window.show();
    return QApplication::exec();
}
