#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "can/CanMessage.h"
#include "can/DeviceLink.h"
#include "can/Protocol.h"
#include "core/Clock.h"
#include "records/Crc8.h"
#include "records/FinishedDownload.h"

namespace kv4100 {

// The download machinery both logs share: the slot store, the assembly of record frames into
// bodies, the completion with its CRC check, the single-record retries after a quiet period and
// the ring order of a finished log. The LogTraits supply what differs between the logs:
//
//   using Record;                            // begins with Status, Body[PartCount * 8], Nummer
//   static constexpr int Capacity;           // slots in the device's ring
//   static constexpr uint8_t FirstPart;      // piece number that carries body bytes 0 to 7
//   static constexpr int PartCount;          // pieces per record
//   static constexpr uint32_t LastAcceptedId;
//   static constexpr uint32_t RecordNumberBase;  // request number of record index 0
//   static uint32_t RetryRecordNumber(int slot);
//   static void Decode(Record&);             // runs only when the CRC matched
//   static QDate DayOf(const Record&);       // the day of a decoded record
template <typename LogTraits>
class RecordTransfer {
  public:
    using Record = typename LogTraits::Record;
    static constexpr int Capacity = LogTraits::Capacity;
    static constexpr int BodySize = LogTraits::PartCount * 8;
    // Status bits: one per received part, bit 3 once the record went through completion.
    static constexpr uint32_t AllPartsBits = (1u << LogTraits::PartCount) - 1;
    static constexpr uint32_t CompleteBit = 8;
    static constexpr std::chrono::milliseconds QuietPeriod{200};
    // When a record whose body fails its check counts as damaged in the device's memory rather
    // than on the bus. Memory gives the same wrong bytes every time; a bus error garbles a copy
    // somewhere, and another copy elsewhere or not at all. So three copies in a row with the same
    // wrong bytes are damage in the device (0.2 s of tries); even where every copy is garbled at
    // one bit, three in a row at the same bit are one in 16,000 (a daily record's 128 bits) to
    // one in 37,000 (a castration record's 192). A cell that reads differently each time still
    // ends after twenty copies (2 s of tries): where every third copy is garbled, a sound record
    // fails twenty times in a row once in 3 * 10^10.
    static constexpr uint8_t SameBrokenCopies = 3;
    static constexpr uint8_t CrcAttempts = 20;
    // Numbers at or above this are not valid (byte 3 of the body at 0x40 or more).
    static constexpr int32_t NumberLimit = 0x40000000;

    static_assert(sizeof(Record::Body) == BodySize);

    RecordTransfer(const Clock& clock, DeviceLink& link)
        : clock_(clock),
          link_(link),
          slots_(Capacity),
          crcFailures_(Capacity),
          sameBroken_(Capacity),
          brokenPrint_(Capacity) {}

    // Asks for `count` records from `firstRecord` on. Every slot forgets its state and number,
    // so nothing of an earlier download or another machine can reach the list. Asking for no
    // records still sends the request and ends the download at once.
    void Start(uint32_t firstRecord, int count) {
        received_ = 0;
        aborted_ = false;
        finished_ = false;
        std::fill(crcFailures_.begin(), crcFailures_.end(), uint8_t(0));
        std::fill(sameBroken_.begin(), sameBroken_.end(), uint8_t(0));
        for (Record& r : slots_) {
            r.Status = 0;
            r.Nummer = 0;
        }
        firstIndex_ = static_cast<int>(firstRecord - LogTraits::RecordNumberBase);
        expected_ = count;
        retrying_ = false;
        cursor_ = 0;
        lastCompletion_ = clock_.Monotonic();
        if (count <= 0) {
            link_.SendFrame(EncodeRecordRequest(firstRecord, 0));
            expected_ = 0;
            active_ = false;
            progressVisible_ = false;
            return;
        }
        link_.SendFrame(EncodeRecordRequest(firstRecord, static_cast<uint16_t>(count)));
        active_ = true;
        progressVisible_ = true;
    }

    // Files one received frame into its slot. Returns the slot when this frame completed its
    // record (the CRC is checked and the body decoded by then); parts may come in any order.
    std::optional<int> Accept(const CanMessage& frame) {
        if (frame.id < Id::RecordFrameBase || frame.id > LogTraits::LastAcceptedId) {
            return std::nullopt;
        }
        const RecordFrameId where = SplitRecordFrameIdentifier(frame.id);
        const int part = int(where.piece) - int(LogTraits::FirstPart);
        if (part < 0 || part >= LogTraits::PartCount) {
            return std::nullopt;
        }
        const int slot = where.record % Capacity;
        Record& r = slots_[slot];
        r.Status = (r.Status & 0xF) | (1u << part);
        std::memcpy(r.Body + part * 8, frame.data, 8);
        // A late duplicate for a finished slot only refreshes its bytes: the slot already counts.
        if (r.Status != AllPartsBits) {
            return std::nullopt;
        }
        if (!Complete(slot)) {
            return std::nullopt;  // damaged on the way: asked for again
        }
        return slot;
    }

    // One step of the retry pacing, run from every main tick. Once the device has been quiet
    // for the quiet period, each tick asks for exactly one missing record; the cursor stays on
    // it until it arrives, so the scan walks the ring in ascending order without a retry limit.
    void RetryTick() {
        if (!link_.MainBoardHeard()) {
            active_ = false;
            received_ = 0;
            aborted_ = true;
            return;
        }
        if (!active_ || received_ >= expected_) {
            return;
        }
        if (!retrying_ && clock_.Monotonic() - QuietPeriod <= lastCompletion_) {
            return;
        }
        retrying_ = true;
        for (int visited = 0; visited < Capacity; ++visited) {
            if (Requested(cursor_) && !CompletedNow(cursor_)) {
                link_.SendFrame(EncodeRecordRequest(LogTraits::RetryRecordNumber(cursor_), 1));
                return;
            }
            cursor_ = (cursor_ + 1) % Capacity;
        }
    }

    // The main board fell silent (nothing at all heard from it, record frames included): the
    // download stops, its slots stay as they are. A record that still completes later makes the
    // download active again while records are missing.
    void Abort() {
        active_ = false;
        aborted_ = true;
    }

    // A download finishes once, with the completion that ends it (or at its start when it asks
    // for no records), whatever the main board's lamp shows then: the record that ends a resumed
    // download may arrive while the lamp is still red, and a complete log must not be thrown away.
    bool FinishDue() const { return !active_ && received_ == expected_ && !finished_; }

    // Slots with a positive number, in ring order from the smallest number (the oldest record
    // still in the device); the lowest slot wins a tie.
    std::vector<int> ListOrder() const {
        int start = 0;
        int32_t bound = 0x1FFFFFFF;
        for (int slot = 0; slot < Capacity; ++slot) {
            const int32_t n = slots_[slot].Nummer;
            if (n > 0 && n < bound) {
                bound = n;
                start = slot;
            }
        }
        std::vector<int> order;
        order.reserve(Capacity);
        for (int i = 0; i < Capacity; ++i) {
            const int slot = (start + i) % Capacity;
            if (slots_[slot].Nummer > 0) {
                order.push_back(slot);
            }
        }
        return order;
    }

    // The finished log as one value, in ring order, with the records that could not be read.
    // Taking it settles this download.
    FinishedDownload<Record> TakeFinished() {
        finished_ = true;
        FinishedDownload<Record> finished;
        finished.listedSlots = ListOrder();
        finished.records.reserve(finished.listedSlots.size());
        for (const int slot : finished.listedSlots) {
            finished.records.push_back(slots_[slot]);
        }
        finished.unreadable = Unreadable(finished.listedSlots);
        return finished;
    }
    // This download's value has been taken.
    bool Finished() const { return finished_; }

    // Whether a record of this download sits in `slot` and went through completion.
    bool CompletedNow(int slot) const { return (slots_[slot].Status & CompleteBit) != 0; }
    // Copies of the record in `slot` that failed their CRC in this download.
    int BrokenCopies(int slot) const { return crcFailures_[slot]; }

    const Record& At(int slot) const { return slots_[slot]; }
    Record& At(int slot) { return slots_[slot]; }

    bool Active() const { return active_; }
    bool Retrying() const { return retrying_; }
    int Received() const { return received_; }
    int Expected() const { return expected_; }
    bool ProgressVisible() const { return progressVisible_; }

  private:
    // Returns false when the body failed its CRC and the record will be asked for again: a body
    // damaged on the bus comes back whole on the next try, one damaged in the device's memory
    // fails every time and counts as received with number 0 once it is known as such
    // (SameBrokenCopies, CrcAttempts), to be named among the finished download's unreadable
    // records. The decision rests on what a bus error cannot fake: the same wrong bytes again
    // and again, the tries so far, and whether the body is erased memory (all 0xFF), which never
    // fits its CRC and is taken at once. The number in a damaged body may itself be the damaged
    // part.
    bool Complete(int slot) {
        Record& r = slots_[slot];
        const bool crcFits = CrcFits(r.Body);
        if (!crcFits && !Erased(r.Body)) {
            const uint32_t print = Fingerprint(r.Body);
            sameBroken_[slot] = sameBroken_[slot] > 0 && brokenPrint_[slot] == print
                                    ? uint8_t(sameBroken_[slot] + 1)
                                    : uint8_t(1);
            brokenPrint_[slot] = print;
            if (++crcFailures_[slot] < CrcAttempts && sameBroken_[slot] < SameBrokenCopies) {
                r.Status = 0;
                return false;
            }
        }
        lastCompletion_ = clock_.Monotonic();
        r.Status = (r.Status & AllPartsBits) | CompleteBit;
        if (aborted_) {
            // A record still arriving after the main board fell silent resumes the download. The
            // abort set the count to 0, so count what is there; counting on from 0 would never
            // reach the expected number and leave the download active for good.
            aborted_ = false;
            received_ = CompletedRequested();
        } else {
            ++received_;
        }
        active_ = expected_ > received_;
        if (crcFits) {
            LogTraits::Decode(r);
        } else {
            r.Nummer = 0;
        }
        progressVisible_ = active_;
        return true;
    }

    // The records of this download that completed but cannot be listed although the device holds
    // them: a body that failed its check on every try and is not erased memory, or a sound body
    // with a valid number whose date or time is none. `listed` is the ring order.
    std::vector<UnreadableRecord> Unreadable(const std::vector<int>& listed) const {
        std::vector<UnreadableRecord> unreadable;
        if (listed.size() == size_t(Capacity)) {
            return unreadable;
        }
        // Each slot's place in the ring order from the oldest readable record.
        const int start = listed.empty() ? 0 : listed.front();
        const auto place = [start](int slot) { return (slot - start + Capacity) % Capacity; };
        for (int p = 0; p < Capacity; ++p) {
            const int slot = (start + p) % Capacity;
            const Record& r = slots_[slot];
            if (!Requested(slot) || !CompletedNow(slot) || r.Nummer > 0) {
                continue;
            }
            const int32_t own = BodyNumber(r.Body);
            const bool damaged = !CrcFits(r.Body);
            if (damaged ? Erased(r.Body) : (r.Nummer == 0 || own <= 0 || own >= NumberLimit)) {
                continue;
            }
            // The nearest readable records before and after it in the ring order.
            const auto after = std::upper_bound(
                listed.begin(), listed.end(), p,
                [&](int placeOf, int listedSlot) { return placeOf < place(listedSlot); });
            const int* previous = after == listed.begin() ? nullptr : &*(after - 1);
            const int* next = after == listed.end() ? nullptr : &*after;
            UnreadableRecord u;
            u.slot = slot;
            u.damaged = damaged;
            u.body = QByteArray(reinterpret_cast<const char*>(r.Body), BodySize);
            u.day = previous ? LogTraits::DayOf(slots_[*previous])
                    : next   ? LogTraits::DayOf(slots_[*next])
                             : QDate();
            if (!damaged) {
                u.nummer = own;
            } else {
                const int32_t fromPrevious =
                    previous ? slots_[*previous].Nummer + (p - place(*previous)) : 0;
                const int32_t fromNext = next ? slots_[*next].Nummer - (place(*next) - p) : 0;
                // Where the two disagree the ring's oldest and newest records meet here: the
                // number the damaged bytes still hold may tell which it is.
                if (fromPrevious > 0 && (fromPrevious == fromNext || fromNext <= 0)) {
                    u.nummer = fromPrevious;
                } else if (fromNext > 0 && fromPrevious <= 0) {
                    u.nummer = fromNext;
                } else if (own == fromNext) {
                    u.nummer = fromNext;
                } else {
                    u.nummer = fromPrevious > 0 ? fromPrevious : std::max(own, 0);
                }
            }
            unreadable.push_back(u);
        }
        return unreadable;
    }

    static int32_t BodyNumber(const uint8_t* body) {
        return static_cast<int32_t>(uint32_t(body[0]) | (uint32_t(body[1]) << 8) |
                                    (uint32_t(body[2]) << 16) | (uint32_t(body[3]) << 24));
    }

    // FNV-1a: tells one wrong body from another.
    static uint32_t Fingerprint(const uint8_t* body) {
        uint32_t hash = 2166136261u;
        for (int i = 0; i < BodySize; ++i) {
            hash = (hash ^ body[i]) * 16777619u;
        }
        return hash;
    }

    static bool CrcFits(const uint8_t* body) {
        return Crc8(body, BodySize - 1) == body[BodySize - 1];
    }

    static bool Erased(const uint8_t* body) {
        return std::all_of(body, body + BodySize, [](uint8_t b) { return b == 0xFF; });
    }

    int CompletedRequested() const {
        int count = 0;
        for (int slot = 0; slot < Capacity; ++slot) {
            count += Requested(slot) && CompletedNow(slot);
        }
        return count;
    }

    // Only slots of records that were asked for are fetched again; a slot outside the range
    // would never be answered and would block the scan.
    bool Requested(int slot) const {
        const int offset = ((slot - firstIndex_) % Capacity + Capacity) % Capacity;
        return offset < expected_;
    }

    const Clock& clock_;
    DeviceLink& link_;
    std::vector<Record> slots_;          // sized once; nothing is allocated per frame
    std::vector<uint8_t> crcFailures_;   // per slot, since the start
    std::vector<uint8_t> sameBroken_;    // per slot: failed copies in a row with the same bytes
    std::vector<uint32_t> brokenPrint_;  // per slot: the fingerprint of the last failed copy
    bool active_ = false;
    bool retrying_ = false;
    bool progressVisible_ = false;
    bool aborted_ = false;   // the main board fell silent since the start
    bool finished_ = false;  // this download's value has been taken
    int received_ = 0;
    int expected_ = 0;
    int firstIndex_ = 0;
    int cursor_ = 0;
    MonoTime lastCompletion_{};
};

}  // namespace kv4100
