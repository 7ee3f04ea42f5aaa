#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <memory>

#include "core/Clock.h"

namespace kv4100 {

// Runs the exchange with the practice's server in a thread of its own, so that the window never
// waits for the network: each run opens the laptop's archive file and the server afresh. A
// request while a run is under way is kept and runs once right after it. A run that has heard
// nothing from the server for a few seconds says what it waits for.
class SyncWorker : public QObject {
    Q_OBJECT

  public:
    explicit SyncWorker(QString archivePath, const Clock* clock = nullptr,
                        QObject* parent = nullptr);
    ~SyncWorker() override;

    // The server's URI as configured; empty: no server, and requests do nothing.
    void SetServer(const QString& uri);
    const QString& Server() const { return uri_; }
    void Request(bool allMachines = false);
    bool Busy() const { return busy_; }

  signals:
    // One line for the status line and the Log page, and the read-outs the server or the
    // laptop's archive did not take, one sentence each.
    void Finished(const QString& status, const QStringList& refused);
    // The run under way has waited a few seconds for the server: one line of what it waits for.
    void Waiting(const QString& status);

  private:
    void Start();
    void Done(const QString& status, const QStringList& refused);

    QString archivePath_;
    const Clock& clock_;
    QString uri_;
    std::shared_ptr<class SyncWatch> watch_;  // of the run under way
    QTimer watchTimer_;
    QThread thread_;
    QObject* runner_;  // lives in thread_
    bool busy_ = false;
    bool again_ = false;
    bool againAll_ = false;
};

}  // namespace kv4100
