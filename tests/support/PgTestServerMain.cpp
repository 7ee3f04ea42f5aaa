// Starts and stops the PostgreSQL server a CTest run shares between its test programs:
//   kv4100-test-pgserver start FOLDER    (the server stays up until stop, or until CTest ends)
//   kv4100-test-pgserver stop FOLDER
#include <QCoreApplication>
#include <cstdio>

#include "PgTestServer.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kv4100-test-pgserver start|stop FOLDER\n");
        return 2;
    }
    const QString& folder = arguments[2];
    if (arguments[1] == u"stop") {
        if (auto server = kv4100::test::PgTestServer::Attach(folder)) {
            server->Remove();
        }
        return 0;
    }
#ifdef Q_OS_UNIX
    const qint64 runner = getppid();
#else
    const qint64 runner = QCoreApplication::applicationPid();
#endif
    QString error;
    auto server = kv4100::test::PgTestServer::Start(folder, runner, &error);
    if (!server) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("PostgreSQL for the tests on 127.0.0.1:%d\n", server->Port());
    return 0;
}
