#include "FuzzSupport.h"

#include <QApplication>
#include <QTemporaryDir>

namespace kv4100 {
namespace {

QTemporaryDir* Folder() {
    static QTemporaryDir* folder = new QTemporaryDir;  // lives as long as the process
    return folder;
}

}  // namespace

void StartQtForFuzzing() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fuzzer's own arguments are none of Qt's business.
    static int argc = 1;
    static char name[] = "kv4100-fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: libFuzzer ends the process with exit(), and an application object torn
    // down among the other static objects would leave half of Qt's caches unreachable.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

QString FuzzFolder() {
    return Folder()->path();
}

std::optional<QString> FuzzDialogs::AskFile(FileDialog which, const QString&) {
    switch (which) {
        case FileDialog::SaveCSV:
            return FuzzFolder() + QStringLiteral("/log.csv");
        case FileDialog::SaveParam:
        case FileDialog::OpenParam:
            return FuzzFolder() + QStringLiteral("/device.kv4100");
        case FileDialog::SaveTrace:
        case FileDialog::SavePng:
        case FileDialog::SavePdf:
        case FileDialog::SaveServiceReport:
            break;
    }
    return std::nullopt;
}

}  // namespace kv4100
