/*
 * Runs one exchange at a time on a second thread and brings its outcome back to the object's own
 * thread. Request starts a run or, during one, marks a repeat; Start posts the work to the runner,
 * and Done, queued back, reports it and starts the repeat. The flags and the URI have no lock, so
 * requests must come from the object's own thread.
 */
#include "sync/SyncWorker.h"

#include <QCoreApplication>

#include "archive/SqliteArchive.h"
#include "sync/ServerSync.h"
#include "sync/SyncWatch.h"

namespace kv4100 {

namespace {

// Static because clock_ is only a reference and the fallback must outlive the worker.
const SystemClock& DefaultClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace

SyncWorker::SyncWorker(QString archivePath, const Clock* clock, QObject* parent)
    : QObject(parent),
      archivePath_(std::move(archivePath)),
      clock_(clock ? *clock : DefaultClock()),
      runner_(new QObject) {
    watchTimer_.setInterval(500);
    connect(&watchTimer_, &QTimer::timeout, this, [this] {
        if (const QString notice = watch_ ? watch_->TakeNotice() : QString(); !notice.isEmpty()) {
            emit Waiting(notice);
        }
    });
    // Possible only because runner_ has no parent; Qt refuses to move an object that has one.
    runner_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("kv4100-sync"));
    thread_.start();
}

SyncWorker::~SyncWorker() {
    // A run under way ends with its transaction; the next start picks up where it stopped.
    thread_.quit();
    // The run uses this object, so it must be over before the members go; quit() alone does not
    // wait for it.
    thread_.wait();
}

void SyncWorker::SetServer(const QString& uri) {
    uri_ = uri.trimmed();
}

void SyncWorker::Request(bool allMachines) {
    if (uri_.isEmpty()) {
        return;
    }
    if (busy_) {
        again_ = true;
        // Request(true) followed by Request(false) during a run gives one repeat over all
        // machines.
        againAll_ = againAll_ || allMachines;
        return;
    }
    againAll_ = allMachines;
    Start();
}

void SyncWorker::Start() {
    busy_ = true;
    const bool all = againAll_;
    again_ = false;
    againAll_ = false;
    const QString uri = uri_;
    const QString path = archivePath_;
    QString error;
    const auto address = ParseServerAddress(uri, &error);
    // An address that does not parse gets no watch, but still passes through the runner to Done,
    // with the parse error as its status.
    watch_ = address ? std::make_shared<SyncWatch>(*address, clock_) : nullptr;
    watchTimer_.start();
    // The captured copy of the pointer keeps the watch alive for the callback until the run ends.
    QMetaObject::invokeMethod(runner_, [this, address, error, path, all, watch = watch_] {
        QString status;
        QStringList refused;
        if (!address) {
            status = error;
        } else {
            SqliteArchive local(path);
            const SyncReport report = SyncWithServer(*address, local, all, watch->Progress());
            status = SyncStatusText(report, *address);
            refused = report.refused;
        }
        QMetaObject::invokeMethod(
            this, [this, status, refused] { Done(status, refused); }, Qt::QueuedConnection);
    });
}

void SyncWorker::Done(const QString& status, const QStringList& refused) {
    busy_ = false;
    watchTimer_.stop();
    watch_.reset();
    emit Finished(status, refused);
    if (again_) {
        Start();
    }
}

}  // namespace kv4100
