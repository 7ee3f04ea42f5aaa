#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

#include "archive/SqliteArchive.h"

namespace kv4100 {

class ArchiveStore;

// Where the archive page reads: this computer's archive ("dieser Rechner") or the practice's
// server ("alle Rechner"), either in a thread of its own, so that neither a large archive nor a
// server that is slow or gone holds the window. A job runs there against the archive chosen
// (each opened once and kept, opened again after a failure), and what it hands back runs in the
// window's thread. Jobs run one after the other, in the order given. Nothing done through here
// writes: the server is opened without an origin, and this computer's archive is written by the
// window's own connection.
class ArchiveSource : public QObject {
    Q_OBJECT

  public:
    // Runs in the source's thread with the archive, or with nothing and why it cannot be read in
    // plain words ("auf db.praxis, Port 5432 läuft kein Datenbankserver"); returns what to do in
    // the window's thread.
    using Job = std::function<std::function<void()>(ArchiveStore* archive, const QString& problem)>;

    // `localPath`: this computer's archive file, or another archive file only looked at
    // (`use`: LookOnly), which is then opened as it is and never brought up to this version.
    explicit ArchiveSource(QString localPath, SqliteArchive::Use use = SqliteArchive::Use::Merge,
                           QObject* parent = nullptr);
    ~ArchiveSource() override;

    // The server's URI as configured; empty: none, and jobs for the server get the sentence that
    // says so.
    void SetServer(const QString& uri);
    const QString& Server() const { return uri_; }
    enum class Archive { ThisComputer, Server };
    void Read(Archive archive, Job job);

  private:
    const QString localPath_;
    QString uri_;
    QThread thread_;
    QObject* runner_;  // lives in thread_, holds the connections
};

}  // namespace kv4100
