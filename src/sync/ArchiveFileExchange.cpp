#include "sync/ArchiveFileExchange.h"

namespace kv4100 {
namespace {

// An archive file is no server: nothing it holds counts as sent anywhere.
class NoLedger final : public ServerLedger {
  public:
    ArchiveOutcome NoteServerHolds(const QString&, ExchangeKind, const QString&, int64_t) override {
        return {};
    }
    ArchiveOutcome NoteExchange(const QString&, const QString&, bool) override { return {}; }
    ArchiveOutcome Pending(PendingCount& pending, const QString&) override {
        pending = {};
        return {};
    }
};

}  // namespace

SyncReport TakeIn(ArchiveReplica& into, ArchiveReplica& from,
                  const ArchiveSync::Progress& progress) {
    NoLedger ledger;
    ArchiveSync exchange(into, ledger, from, QString());
    exchange.TakeOnly();
    return exchange.Run(true, progress);
}

}  // namespace kv4100
