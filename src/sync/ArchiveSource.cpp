#include "sync/ServerReader.h"

#include <QCoreApplication>
#include <memory>

#include "archive/server/PgArchive.h"

namespace kv4100 {
namespace {

// The reader's side in its thread: the connection, made again when the address changes.
class ReaderRunner final : public QObject {
  public:
    ArchiveStore* Server(const QString& uri, QString& problem) {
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
    QString uri_;
    std::unique_ptr<PgArchive> server_;
};

}  // namespace

ServerReader::ServerReader(QObject* parent) : QObject(parent), runner_(new ReaderRunner) {
    runner_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("kv4100-server-reader"));
    thread_.start();
}

ServerReader::~ServerReader() {
    thread_.quit();
    thread_.wait();
}

void ServerReader::SetServer(const QString& uri) {
    uri_ = uri.trimmed();
}

void ServerReader::Run(Job job) {
    const QString uri = uri_;
    auto* runner = static_cast<ReaderRunner*>(runner_);
    QMetaObject::invokeMethod(runner_, [this, runner, uri, job = std::move(job)] {
        QString problem;
        ArchiveStore* server = nullptr;
        if (uri.isEmpty()) {
            problem =
                QCoreApplication::translate("ServerReader", "Kein Archiv-Server eingestellt.");
        } else {
            server = runner->Server(uri, problem);
        }
        std::function<void()> then = job(server, problem);
        if (then) {
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        }
    });
}

}  // namespace kv4100
