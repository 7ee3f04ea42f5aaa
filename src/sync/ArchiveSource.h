#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

namespace kv4100 {

class ArchiveStore;

// Reads the practice's server for the window in a thread of its own, so that a server that is
// slow or gone never holds the window: a job runs against the server's archive there (opened
// once and kept, opened again after a failure), and what it hands back runs in the window's
// thread. The server is opened without an origin, so nothing done through this reader can write
// to it. Jobs run one after the other, in the order given.
class ServerReader : public QObject {
    Q_OBJECT

  public:
    // Runs in the reader's thread with the server's archive, or with nothing and why the server
    // cannot be read in plain words ("auf db.praxis, Port 5432 läuft kein Datenbankserver");
    // returns what to do in the window's thread.
    using Job = std::function<std::function<void()>(ArchiveStore* server, const QString& problem)>;

    explicit ServerReader(QObject* parent = nullptr);
    ~ServerReader() override;

    // The server's URI as configured; empty: none, and jobs get the sentence that says so.
    void SetServer(const QString& uri);
    const QString& Server() const { return uri_; }
    void Run(Job job);

  private:
    QString uri_;
    QThread thread_;
    QObject* runner_;  // lives in thread_, holds the connection
};

}  // namespace kv4100
