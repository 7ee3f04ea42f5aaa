/*
 * Builds record bodies and CAN frames for the record tests and stands in for the surroundings of a
 * log. A test fills in field values, gets a sealed body, cuts it into frames and hands these to
 * the log. What the log sends or reports back lands in the harness, where requests are decoded
 * again and finished records become list lines. Bytes damaged after sealing no longer match their
 * CRC, which is how tests make broken copies.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "FakeClock.h"
#include "can/CanMessage.h"
#include "can/DeviceLink.h"
#include "can/Protocol.h"
#include "records/CastrationTexts.h"
#include "records/Crc8.h"
#include "records/DailyLog.h"
#include "records/DailyTexts.h"
#include "records/DownloadView.h"

namespace kv4100::test {

// Lowest byte first, whatever the byte order of the host: 42 becomes 2A 00 00 00 and -5, passed as
// unsigned, FB FF FF FF. The caller must provide four writable bytes.
inline void PutLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// The last byte holds the CRC of the bytes before it. This has to be the final step of building a
// body, since a later change to any byte breaks the match.
template <std::size_t N>
void SealCrc(std::array<uint8_t, N>& body) {
    body[N - 1] = Crc8(body.data(), N - 1);
}

using DailyBody = std::array<uint8_t, 16>;
using CastrationBody = std::array<uint8_t, 24>;

// A daily body with a matching CRC; date bytes as the device writes them (packed BCD).
inline DailyBody MakeDailyBody(int32_t nummer, uint8_t day, uint8_t month, uint8_t year,
                               int32_t zstand) {
    // Zero initialization matters: bytes 7 and 12 to 14 are not set below but still enter the CRC.
    DailyBody b{};
    PutLe32(b.data(), static_cast<uint32_t>(nummer));
    b[4] = day;
    b[5] = month;
    b[6] = year;
    PutLe32(b.data() + 8, static_cast<uint32_t>(zstand));
    SealCrc(b);
    return b;
}

// A valid record by default. Date and time bytes are packed BCD, so 0x45 means 45 minutes, while
// the other fields are plain binary. 4660 is 0x1234, whose two bytes differ, so swapped halves
// would show.
struct CastrationFields {
    int32_t nummer = 42;
    uint8_t day = 0x07, month = 0x03, year = 0x24;
    uint8_t hours = 0x13, minutes = 0x45, seconds = 0x59;
    uint16_t dauerBegas = 125;
    uint16_t dauerEingelegt = 4660;
    uint8_t kanalByte = 2;
    uint16_t gasMilliVolt = 812, gasVRef = 2500, gasCurrentTenths = 1234;
    uint8_t gasId = 7, gasStatus = 0x43;
};

// Multi-byte values are stored low byte first, and the time runs from seconds to hours. The
// inserted duration is split around the time: for 4660, byte 7 gets 0x34 and byte 11 gets 0x12.
inline CastrationBody MakeCastrationBody(const CastrationFields& f = {}) {
    CastrationBody b{};
    PutLe32(b.data(), static_cast<uint32_t>(f.nummer));
    b[4] = f.day;
    b[5] = f.month;
    b[6] = f.year;
    b[7] = static_cast<uint8_t>(f.dauerEingelegt);
    b[8] = f.seconds;
    b[9] = f.minutes;
    b[10] = f.hours;
    b[11] = static_cast<uint8_t>(f.dauerEingelegt >> 8);
    b[12] = static_cast<uint8_t>(f.gasMilliVolt);
    b[13] = static_cast<uint8_t>(f.gasMilliVolt >> 8);
    b[14] = static_cast<uint8_t>(f.gasVRef);
    b[15] = static_cast<uint8_t>(f.gasVRef >> 8);
    b[16] = static_cast<uint8_t>(f.gasCurrentTenths);
    b[17] = static_cast<uint8_t>(f.gasCurrentTenths >> 8);
    b[18] = f.gasId;
    b[19] = f.gasStatus;
    b[20] = static_cast<uint8_t>(f.dauerBegas);
    b[21] = static_cast<uint8_t>(f.dauerBegas >> 8);
    b[22] = f.kanalByte;
    SealCrc(b);
    return b;
}

// The frames the main board sends for one record, first piece first.
template <std::size_t N>
std::vector<CanMessage> FramesOf(uint16_t position, uint8_t firstPiece,
                                 const std::array<uint8_t, N>& body) {
    // Each frame carries eight bytes, so a daily body gives two and a castration body three; with
    // first piece 5 the latter are pieces 5, 6 and 7. N must be a multiple of 8, or the rest would
    // be dropped.
    std::vector<CanMessage> frames;
    for (std::size_t part = 0; part < N / 8; ++part) {
        frames.push_back(EncodeRecordFrame(position, static_cast<uint8_t>(firstPiece + part),
                                           body.data() + 8 * part));
    }
    return frames;
}

// The defaulted comparison lets tests compare whole request lists at once.
struct SentRequest {
    uint32_t first;
    uint16_t count;
    bool operator==(const SentRequest&) const = default;
};
// Four bytes of start address, then two of count, both low byte first: A1 86 01 00 A0 0F reads as
// 100001 and 4000.
inline SentRequest RequestOf(const CanMessage& m) {
    const uint32_t first = uint32_t(m.data[0]) | (uint32_t(m.data[1]) << 8) |
                           (uint32_t(m.data[2]) << 16) | (uint32_t(m.data[3]) << 24);
    return {first, static_cast<uint16_t>(m.data[4] | (m.data[5] << 8))};
}

// One line of a finished log's list as the window shows it, with the slot of its record.
struct ListedLine {
    QString text;
    int slot = 0;
};

// The tool around a log as the log sees it: a clock, the bus, the main board's liveness, and
// the list a finished download fills (lines made with `formats`, as the window makes them).
struct LogHarness final : DeviceLink, DownloadView {
    FakeClock clock;
    // Set to false to let the main board fall silent; the adapter stays connected regardless.
    bool alive = true;
    // Grows until a test clears it, so the request from Start is still in it unless cleared.
    std::vector<CanMessage> sent;
    RegionalFormats formats{QLocale(QLocale::German)};
    std::vector<ListedLine> list;
    int batches = 0;  // finished downloads
    std::optional<DailyDownload> daily;
    std::optional<CastrationDownload> castrations;

    void SendFrame(const CanMessage& m) override { sent.push_back(m); }
    bool AdapterConnected() const override { return true; }
    bool MainBoardAlive() const override { return alive; }
    // Empties just the list. The batch count and the last finished downloads outlive a new start.
    void DownloadStarted(LogKind) override { list.clear(); }
    // Records and listedSlots run in parallel: entry i of one belongs to entry i of the other.
    void DailyFinished(const DailyDownload& download) override {
        ++batches;
        daily = download;
        for (size_t i = 0; i < download.records.size(); ++i) {
            list.push_back({DailyListLine(download.records[i], formats), download.listedSlots[i]});
        }
    }
    void CastrationsFinished(const CastrationDownload& download) override {
        ++batches;
        castrations = download;
        for (size_t i = 0; i < download.records.size(); ++i) {
            list.push_back(
                {CastrationListLine(download.records[i], formats), download.listedSlots[i]});
        }
    }
    // A daily record's counts can arrive after the list was made, so its line is rewritten in
    // place and the order stays. The stored download is updated too, if there is one and it
    // contains the slot; a negative position means it does not.
    void DailyCounted(int slot, const DailyRecord& record) override {
        for (ListedLine& line : list) {
            if (line.slot == slot) {
                line.text = DailyListLine(record, formats);
            }
        }
        if (daily && daily->PositionOf(slot) >= 0) {
            daily->records[size_t(daily->PositionOf(slot))] = record;
        }
    }
    // Filters by identifier and keeps the sending order, which the retry tests compare.
    std::vector<SentRequest> Requests() const {
        std::vector<SentRequest> out;
        for (const CanMessage& m : sent) {
            if (m.id == Id::RecordRequest) {
                out.push_back(RequestOf(m));
            }
        }
        return out;
    }
    std::vector<int> ListedSlots() const {
        std::vector<int> listed;
        for (const ListedLine& line : list) {
            listed.push_back(line.slot);
        }
        return listed;
    }
};

// The newest record number and piece counters a daily log reads, as a test sets them.
struct FixedCounts final : DailyCountSource {
    // An empty optional stands for piece counters that are not available. Both values can be
    // changed later through the public fields.
    FixedCounts(int32_t newestNumber, std::optional<int32_t> counters)
        : newest(newestNumber), pieceMax(counters) {}
    int32_t NewestRecordNumber() const override { return newest; }
    std::optional<int32_t> PieceCountMax() const override { return pieceMax; }

    int32_t newest;
    std::optional<int32_t> pieceMax;
};

}  // namespace kv4100::test
