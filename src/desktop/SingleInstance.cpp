#include "desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <unistd.h>
#endif

namespace kv4100 {

namespace {

const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");

// The first copy may hold the lock but not yet listen; a later copy waits this long for it.
constexpr int ConnectPatienceMs = 2000;
constexpr int ConnectRetryMs = 50;
constexpr int WriteTimeoutMs = 1000;
// The first copy answers from its event loop; a busy first copy is still asked to raise.
constexpr int AnswerPatienceMs = 2000;

// The user the program runs as: the lock file and the socket lie in folders every user of the
// computer shares (/tmp, the pipe namespace), and another user's copy can neither be raised nor
// must it keep this user's window from opening.
QString CurrentUser() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERDOMAIN") + u'\\' + qEnvironmentVariable("USERNAME");
#else
    return QString::number(getuid());
#endif
}

QString KeyFor(const QString& caption, const QString& user) {
    const QByteArray hash =
        QCryptographicHash::hash((user + u'\n' + caption).toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    return QStringLiteral("kv4100-") + QString::fromLatin1(hash.left(24));
}

// Windows keeps a background process from taking the foreground unless the foreground process
// (this later copy, just started by the user) allows it.
void LetTakeTheForeground(qint64 processId) {
#ifdef Q_OS_WIN
    if (processId > 0) {
        AllowSetForegroundWindow(static_cast<DWORD>(processId));
    }
#else
    Q_UNUSED(processId);
#endif
}

// The process id line the first copy sends on every connection, or 0 if none came in time.
qint64 ReadProcessId(QLocalSocket& socket) {
    const QDeadlineTimer deadline(AnswerPatienceMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return 0;
        }
    }
    bool ok = false;
    const qint64 processId = socket.readLine().trimmed().toLongLong(&ok);
    return ok && processId > 0 ? processId : 0;
}

}  // namespace

SingleInstance::SingleInstance(const QString& caption, std::function<void()> raiseFirstWindow,
                               QObject* parent)
    : QObject(parent),
      raiseFirstWindow_(std::move(raiseFirstWindow)),
      lock_(LockFilePathFor(caption)) {
    // The first copy runs for hours: its lock must never count as stale by age, only by the
    // death of its process.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) {
        ListenForLaterCopies(caption);
        return;
    }
    // Only a lock held by a living copy makes this one a later copy; a lock that cannot be
    // created at all (no temp folder, no rights) must not keep the tool from starting.
    firstCopy_ = lock_.error() != QLockFile::LockFailedError;
    if (!firstCopy_) {
        AskFirstCopyToRaise(caption);
    }
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockFilePathFor(const QString& caption) {
    return QDir(QDir::tempPath())
        .filePath(KeyFor(caption, CurrentUser()) + QStringLiteral(".lock"));
}

QString SingleInstance::ServerNameFor(const QString& caption) {
    return ServerNameFor(caption, CurrentUser());
}

QString SingleInstance::ServerNameFor(const QString& caption, const QString& user) {
    return KeyFor(caption, user);
}

void SingleInstance::ListenForLaterCopies(const QString& caption) {
    const QString name = ServerNameFor(caption);
    // Holding the lock proves that no other copy listens: a socket left by a crashed copy can go.
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptRaiseRequest);
    server_->listen(name);
}

void SingleInstance::AcceptRaiseRequest() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == RaiseRequest && raiseFirstWindow_) {
                raiseFirstWindow_();
            }
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::AskFirstCopyToRaise(const QString& caption) {
    QLocalSocket socket;
    const QDeadlineTimer deadline(ConnectPatienceMs);
    while (true) {
        socket.connectToServer(ServerNameFor(caption));
        if (socket.waitForConnected(ConnectRetryMs)) {
            break;
        }
        if (deadline.hasExpired()) {
            return;  // no window to bring forward; this copy still leaves
        }
        QThread::msleep(ConnectRetryMs);
    }
    firstCopyPid_ = ReadProcessId(socket);
    LetTakeTheForeground(firstCopyPid_);
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(WriteTimeoutMs);
    socket.disconnectFromServer();
}

bool EnsureSingleInstance(const QString& caption, std::function<void()> raiseFirstWindow) {
    auto* guard = new SingleInstance(caption, std::move(raiseFirstWindow));
    if (!guard->isFirstCopy()) {
        delete guard;
        return false;
    }
    // Kept until the application object ends, which releases the lock on a normal exit.
    guard->setParent(QCoreApplication::instance());
    return true;
}

}  // namespace kv4100
