/*
 * Runs read jobs in a worker thread against the local archive or the server's. Read queues a job
 * to the runner, which lives in that thread and owns both connections; the job gets the opened
 * store, or null and the reason, and the function it returns is queued back to the thread of the
 * ArchiveSource. Since the connections are used only in the worker, they need no lock.
 */
#include "sync/ArchiveSource.h"

#include <QCoreApplication>
#include <memory>

#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

// The source's side in its thread: the connections, each made on first use; the server's again
// when its address changes.
class SourceRunner final : public QObject {
  public:
    SourceRunner(QString localPath, SqliteArchive::Use use)
        : localPath_(std::move(localPath)), use_(use) {}

    ArchiveStore* Local(QString& problem) {
        if (!local_) {
            local_ = std::make_unique<SqliteArchive>(localPath_, SqliteArchive::DefaultBusyTimeout,
                                                     use_);
        }
        // A read-only archive reports a failure but is open for reading.
        if (!local_->IsOpen()) {
            if (const ArchiveOutcome opened = local_->Open(); !local_->IsOpen()) {
                problem = opened.message;
                return nullptr;
            }
        }
        return local_.get();
    }

    ArchiveStore* Server(const QString& uri, QString& problem) {
        // A bad address leaves server_ empty, so the next call with the same URI parses it again
        // and reports the problem again.
        if (uri != uri_ || !server_) {
            server_.reset();
            uri_ = uri;
            QString error;
            const auto address = ParseServerAddress(uri, &error);
            if (!address) {
                problem = error;
                return nullptr;
            }
            server_ = std::make_unique<PgArchive>(*address);
        }
        // A failed Open keeps the object, and the next job for the server tries to open it once
        // more.
        if (!server_->IsOpen()) {
            if (const ArchiveOutcome opened = server_->Open(); !opened.ok) {
                problem = server_->Problem() == ServerProblem::Other
                              ? opened.message
                              : ServerProblemText(server_->Problem(), server_->Address(), {});
                return nullptr;
            }
        }
        return server_.get();
    }

  private:
    const QString localPath_;
    const SqliteArchive::Use use_;
    std::unique_ptr<SqliteArchive> local_;
    QString uri_;
    std::unique_ptr<PgArchive> server_;
};

}  // namespace

// The runner gets the member localPath_, since the parameter has been moved from. It has no parent
// because Qt moves no object with a parent to another thread; deleteLater frees it when the thread
// finishes.
ArchiveSource::ArchiveSource(QString localPath, SqliteArchive::Use use, QObject* parent)
    : QObject(parent),
      localPath_(std::move(localPath)),
      runner_(new SourceRunner(localPath_, use)) {
    runner_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("kv4100-archive-source"));
    thread_.start();
}

// Waits for a running job to return, which still posts its result through this object; this blocks
// as long as that job takes.
ArchiveSource::~ArchiveSource() {
    thread_.quit();
    thread_.wait();
}

void ArchiveSource::SetServer(const QString& uri) {
    uri_ = uri.trimmed();
}

void ArchiveSource::Read(Archive archive, Job job) {
    const bool server = archive == Archive::Server;
    // Copied in the caller's thread: a later SetServer does not change jobs already queued.
    const QString uri = uri_;
    auto* runner = static_cast<SourceRunner*>(runner_);
    QMetaObject::invokeMethod(runner_, [this, runner, server, uri, job = std::move(job)] {
        QString problem;
        ArchiveStore* store = nullptr;
        if (!server) {
            store = runner->Local(problem);
        } else if (uri.isEmpty()) {
            problem =
                QCoreApplication::translate("ArchiveSource", "Kein Archiv-Server eingestellt.");
        } else {
            store = runner->Server(uri, problem);
        }
        std::function<void()> then = job(store, problem);
        if (then) {
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        }
    });
}

}  // namespace kv4100
