// Takes the single-instance guard for the caption given as the first argument. It prints "first"
// and keeps running (printing "raised" for every later copy) for the number of milliseconds in the
// second argument, or prints "second" and the process id the first copy told it, and ends with the
// exit code the tool uses.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include "desktop/SingleInstance.h"

namespace {

void Say(const char* word) {
    std::printf("%s\n", word);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        return 2;
    }
    auto* guard = new kv4100::SingleInstance(
        arguments.at(1), [] { Say("raised"); }, &app);
    if (!guard->isFirstCopy()) {
        std::printf("second %lld\n", static_cast<long long>(guard->FirstCopyProcessId()));
        std::fflush(stdout);
        return 0;
    }
    Say("first");
    QTimer::singleShot(arguments.at(2).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
