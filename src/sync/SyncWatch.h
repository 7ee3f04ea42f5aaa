#pragma once

#include <QString>
#include <mutex>

#include "server/ServerAddress.h"
#include "core/Clock.h"
#include "sync/ArchiveSync.h"

namespace kv4100 {

// How an exchange with the server gets on, told by the thread that runs it to the thread that
// waits for it, so that a front end can say what the exchange waits for while the server does not
// answer (a table another connection holds locked); the exchange itself gives up after the
// address's wait.
class SyncWatch {
  public:
    static constexpr std::chrono::seconds NoticeAfter{5};

    SyncWatch(ServerAddress address, const Clock& clock);

    // From the exchange's thread: the server answered; `connected`: the connection stands.
    void Heard(bool connected);
    // What tells this watch, as SyncWithServer takes it.
    ArchiveSync::Progress Progress();
    // From the waiting thread: once a wait has lasted NoticeAfter, one sentence that says what
    // the exchange waits for; empty otherwise and for the rest of that wait.
    QString TakeNotice();

  private:
    const ServerAddress address_;
    const Clock& clock_;
    std::mutex mutex_;
    MonoTime lastHeard_;
    bool connected_ = false;
    bool noticed_ = false;
};

}  // namespace kv4100
