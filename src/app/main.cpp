#include <QApplication>
#include <QFont>

#include "AdapterFactory.h"
#include "DocumentOpener.h"
#include "SingleInstance.h"
#include "fMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifndef Q_OS_WIN
    // The window's fixed sizes were laid out for the Windows default font; the wider default
    // fonts of Linux desktops would cut the edits' texts, so a point smaller is used there.
    QFont font = QApplication::font();
    if (font.pointSizeF() > 8.0) {
        font.setPointSizeF(font.pointSizeF() - 1.0);
        QApplication::setFont(font);
    }
#endif
    const kv4100::SystemClock clock;

    kv4100::TfrmMain::Services services;
    services.clock = &clock;
    services.arguments = QApplication::arguments().mid(1);
    services.createAdapter = [&clock] {
        // A choice that gives no adapter is reported by the window's first tick, as any adapter
        // that cannot be opened.
        QString warning;
        return kv4100::CreateAdapter(qEnvironmentVariable("KV4100_CAN"),
                                     qEnvironmentVariable("KV4100_SIM"), clock, &warning);
    };
    services.ensureSingleInstance = kv4100::EnsureSingleInstance;
    services.openDocument = kv4100::ShellOpenDocument;

    kv4100::TfrmMain window(std::move(services));
    if (!window.IsFirstCopy()) {
        return 0;  // the running copy has been brought to the front
    }
    window.show();
    return QApplication::exec();
}
