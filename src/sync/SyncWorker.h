#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

namespace kv4100 {

// Runs the exchange with the practice's server in a thread of its own, so that the window never
// waits for the network: each run opens the laptop's archive file and the server afresh. A
// request while a run is under way is kept and runs once right after it.
class SyncWorker : public QObject {
    Q_OBJECT

  public:
    explicit SyncWorker(QString archivePath, QObject* parent = nullptr);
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

  private:
    void Start();
    void Done(const QString& status, const QStringList& refused);

    QString archivePath_;
    QString uri_;
    QThread thread_;
    QObject* runner_;  // lives in thread_
    bool busy_ = false;
    bool again_ = false;
    bool againAll_ = false;
};

}  // namespace kv4100
