/*
 * Gathers replies, clock broadcasts and sent writes between main ticks and decides only in
 * TickEnded what has become a finished record. A read-all is watched from ReadAllStarted until its
 * snapshot is taken or the main board falls silent; writes queue in pending_ until they have a
 * read-back and a serial number or run out of time. Both end up in finished_, which TakeFinished
 * empties. TickEnded must run once per main tick, after that tick's replies, because it also arms
 * the writes.
 */
#include "session/ServiceCapture.h"

#include <algorithm>

namespace kv4100 {

ServiceCapture::ServiceCapture(const Clock& clock, const ParamTransfer& params)
    : clock_(clock), params_(params) {}

void ServiceCapture::ReadAllStarted() {
    watchingReadAll_ = true;
    fresh_.reset();
    readAllEndedAt_.reset();
}

void ServiceCapture::ReplyArrived(int index, int32_t raw) {
    if (index < 0 || index >= ParamCount) {
        return;
    }
    fresh_.set(size_t(index));
    // One reply can complete several writes to the same index. Each keeps the first value it gets,
    // so a later reply leaves readBack alone.
    for (PendingWrite& p : pending_) {
        if (p.armed && p.write.index == index && !p.write.readBack) {
            p.write.readBack = raw;
        }
    }
}

void ServiceCapture::ClockHeard(const QDateTime& deviceClock) {
    for (PendingWrite& p : pending_) {
        if (!p.armed || p.write.readBack) {
            continue;
        }
        if (p.write.index == Param::ClockDate) {
            // The broadcast is converted to the same BCD form as a raw parameter value, so
            // readBack can be compared with the value written.
            p.write.readBack = BcdDateRaw(deviceClock.date());
        } else if (p.write.index == Param::ClockTime) {
            p.write.readBack = BcdTimeRaw(deviceClock.time());
        }
    }
}

void ServiceCapture::ParamWriteSent(int index, std::optional<int32_t> before, int32_t written) {
    PendingWrite p;
    p.write.written = ProvenanceAt(clock_.LocalNow());
    p.write.origin = origin_;
    p.write.index = index;
    p.write.before = before;
    p.write.value = written;
    pending_.push_back(std::move(p));
}

QString ServiceCapture::SerialNumber() const {
    const ParamValue& serial = params_.Value(Param::SerialNumber);
    return serial.Valid ? QString::number(serial.Raw) : QString();
}

bool ServiceCapture::NeedsSerialNumber() const {
    return !pending_.empty() && !params_.Value(Param::SerialNumber).Valid;
}

void ServiceCapture::TickEnded(bool mainBoardAlive) {
    const MonoTime now = clock_.Monotonic();
    if (watchingReadAll_) {
        if (!mainBoardAlive) {
            watchingReadAll_ = false;
        } else if (!params_.ReadAllActive()) {
            if (!readAllEndedAt_) {
                readAllEndedAt_ = now;
            }
            bool allValid = true;
            for (int i = 0; i < ParamCount; ++i) {
                allValid = allValid && params_.Value(i).Valid;
            }
            // A read-all that gave up on an index asks no more; one that ended complete waits for
            // its own replies still on the way.
            if (fresh_.all() || !allValid || now - *readAllEndedAt_ >= FreshPatience) {
                FinishSnapshot();
            }
        }
    }
    const QString serial = SerialNumber();
    const auto done = [&](PendingWrite& p) {
        // The first tick end after a write only arms it, so replies in the sending tick do not
        // count. Armed at 10.0 s with no reply, it leaves at the first tick from 13.0 s on, with
        // readBack empty; with a read-back and a known serial number it leaves sooner.
        if (!p.armed) {
            p.armed = true;
            p.armedAt = now;
            return false;
        }
        const bool patienceOver = now - p.armedAt >= ReadBackPatience;
        if (!patienceOver && (!p.write.readBack || serial.isEmpty())) {
            return false;
        }
        // A new serial number is written under the one the machine had.
        p.write.serial = p.write.index == Param::SerialNumber && p.write.before
                             ? QString::number(*p.write.before)
                             : serial;
        finished_.writes.push_back(std::move(p.write));
        return true;
    };
    // The predicate moves the write out of each element it accepts. That works because remove_if
    // calls it exactly once per element, and the emptied elements are erased right after.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), done), pending_.end());
}

void ServiceCapture::FinishSnapshot() {
    watchingReadAll_ = false;
    ParamSnapshot snapshot;
    snapshot.serial = SerialNumber();
    snapshot.taken = ProvenanceAt(clock_.LocalNow());
    for (int i = 0; i < ParamCount; ++i) {
        const ParamValue& value = params_.Value(i);
        snapshot.raw[size_t(i)] = value.Raw;
        snapshot.valid[size_t(i)] = value.Valid;
    }
    finished_.snapshots.push_back(snapshot);
}

}  // namespace kv4100
