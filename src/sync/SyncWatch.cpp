/*
 * Times the server's silence during an exchange: each answer restarts the wait under the mutex,
 * and TakeNotice, polled from the other thread, turns a wait of NoticeAfter or longer into a
 * single sentence.
 */
#include "sync/SyncWatch.h"

#include <QCoreApplication>

namespace kv4100 {
namespace {

struct WatchText {
    Q_DECLARE_TR_FUNCTIONS(SyncWatch)
};

}  // namespace

SyncWatch::SyncWatch(ServerAddress address, const Clock& clock)
    : address_(std::move(address)), clock_(clock), lastHeard_(clock.Monotonic()) {}

void SyncWatch::Heard(bool connected) {
    const std::lock_guard lock(mutex_);
    lastHeard_ = clock_.Monotonic();
    // Stays true once set, so a later Heard(false) cannot bring back the wording about the login.
    connected_ = connected_ || connected;
    noticed_ = false;
}

ArchiveSync::Progress SyncWatch::Progress() {
    // The callback holds a bare pointer to this watch, which must outlive the exchange.
    return [this](int, int) { Heard(true); };
}

QString SyncWatch::TakeNotice() {
    const std::lock_guard lock(mutex_);
    const auto waited = clock_.Monotonic() - lastHeard_;
    if (noticed_ || waited < NoticeAfter) {
        return QString();
    }
    noticed_ = true;
    // Cut to whole seconds: a wait of 5.4 s reads as 5.
    const QString seconds =
        QString::number(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    if (!connected_) {
        return WatchText::tr("Archiv-Server %1: seit %2 s keine Antwort auf die Anmeldung.")
            .arg(address_.Display(), seconds);
    }
    return WatchText::tr(
               "Archiv-Server %1: seit %2 s keine Antwort beim Abgleich; vielleicht hält eine "
               "andere Verbindung eine Tabelle des Archivs gesperrt. Aufgegeben wird nach %3 s.")
        .arg(address_.Display(), seconds, QString::number(address_.wait.count()));
}

}  // namespace kv4100
