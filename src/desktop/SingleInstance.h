#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace kv4100 {

// One running copy per caption and user: the first copy holds a lock file named from the caption
// for its whole life and listens on a local socket of the same origin; a later copy finds the lock
// taken, asks the first copy to come to the front and leaves. A copy with another caption (another
// version) uses other names and runs beside it. A lock left behind by a crashed copy is taken
// over because its process no longer exists.
//
// On connecting, a later copy first hears the first copy's process id; it hands that process
// the right to take the foreground (Windows lets only the foreground process give it) and only
// then sends its raise request.
class SingleInstance : public QObject {
  public:
    SingleInstance(const QString& caption, std::function<void()> raiseFirstWindow,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    bool isFirstCopy() const { return firstCopy_; }
    // In a later copy: the process id the first copy answered with, or 0 when it did not answer.
    qint64 FirstCopyProcessId() const { return firstCopyPid_; }

    // Names derived from the caption, so that any text (blanks, slashes, umlauts) is usable.
    static QString LockFilePathFor(const QString& caption);
    static QString ServerNameFor(const QString& caption);
    // The name another user's copy of the same caption listens on.
    static QString ServerNameFor(const QString& caption, const QString& user);

  private:
    void ListenForLaterCopies(const QString& caption);
    void AcceptRaiseRequest();
    void AskFirstCopyToRaise(const QString& caption);

    std::function<void()> raiseFirstWindow_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    bool firstCopy_ = true;
    qint64 firstCopyPid_ = 0;
};

// Returns true in the first copy, which keeps the guard until the application object goes away
// and calls raiseFirstWindow whenever a later copy starts. Returns false in a later copy after it
// has asked the first one to come to the front; the caller then ends the process with exit code 0.
bool EnsureSingleInstance(const QString& caption, std::function<void()> raiseFirstWindow);

}  // namespace kv4100
