// The session between the logs and the archive: when a finished download is merged, under which
// serial number, and what the front end hears of it. The device is a scripted adapter that a
// small responder answers tick by tick; the archive is a store that keeps what it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "FakeClock.h"
#include "RecordTestSupport.h"
#include "ScriptedAdapter.h"
#include "SessionTestViews.h"
#include "session/DeviceSession.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// One merge as the store was given it.
struct Merge {
    enum Log { Daily, Castrations } log;
    QString serial;
    std::vector<int32_t> numbers;
    int unknownCounts = 0;  // daily records whose count was not known
    bool operator==(const Merge&) const = default;
};

void PrintTo(const Merge& m, std::ostream* os) {
    *os << (m.log == Merge::Daily ? "daily" : "castrations") << " of '" << m.serial.toStdString()
        << "', " << m.numbers.size() << " records, " << m.unknownCounts << " counts unknown";
}

class RecordingStore final : public ArchiveIntake {
  public:
    std::vector<Merge> merges;
    bool fail = false;

    ArchiveOutcome MergeCastrations(const QString& serial,
                                    const std::vector<CastrationRecord>& records, const ReadOut&,
                                    const std::vector<UnreadableRecord>&) override {
        Merge m{Merge::Castrations, serial, {}, 0};
        for (const CastrationRecord& r : records) {
            m.numbers.push_back(r.Nummer);
        }
        return Keep(std::move(m));
    }
    ArchiveOutcome MergeDaily(const QString& serial, const std::vector<DailyRecord>& records,
                              const ReadOut&, const std::vector<UnreadableRecord>&) override {
        Merge m{Merge::Daily, serial, {}, 0};
        for (const DailyRecord& r : records) {
            m.numbers.push_back(r.Nummer);
            m.unknownCounts += r.AnzahlKnown ? 0 : 1;
        }
        return Keep(std::move(m));
    }
    ArchiveOutcome AddParamSnapshot(const ParamSnapshot&) override { return {}; }
    ArchiveOutcome AddParamWrite(const ParamWrite&) override { return {}; }

  private:
    ArchiveOutcome Keep(Merge m) {
        if (fail) {
            return {false, QStringLiteral("Das Archiv test.sqlite ist gesperrt."), 0, 0, 0};
        }
        const int added = int(m.numbers.size());
        merges.push_back(std::move(m));
        return {true, QString(), added, 0, 0};
    }
};

constexpr int32_t Serial = 41007;

// When the main board's answer to a read of its serial number (parameter 31) arrives: at once,
// held back until the lists are filled, or never.
enum class SerialAnswer { Before, AfterDownload, Never };

// The machine behind the scripted adapter: its parameters, both logs and how it answers.
struct Machine {
    SerialAnswer serial = SerialAnswer::Before;
    bool pieceCountersAnswer = true;
    int days = 0;
    int castrations = 0;
    // Record frames wait until the test lets them go, so that both logs can end in one tick.
    bool holdRecords = false;
};

CanMessage ParamReplyFrame(int index, int32_t value) {
    return Frame(Id::ParamReply, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                  uint8_t(value >> 24), uint8_t(index), 0, 0, 0});
}

class SessionHarness {
  public:
    explicit SessionHarness(Machine machine) : machine_(machine), adapter_(new ScriptedAdapter) {
        session_ = std::make_unique<DeviceSession>(std::unique_ptr<TPCANBasic>(adapter_), clock_,
                                                   SessionViews{views_, views_, views_},
                                                   QLocale(QLocale::German));
        session_->AttachArchive(store_, views_);
        Tick();
        Tick();  // the main board is heard
    }

    // One main tick, and the poll ticks that fall due in it, as a front end's timers run them.
    // The main board's status comes every tick, its clock once a second.
    void Tick() {
        adapter_->incoming.push_back(Frame(0x010, {0}));
        if (++ticks_ % 10 == 0) {
            adapter_->incoming.push_back(
                Frame(Id::ClockBroadcast, {0x07, 0x03, 0x24, 0, 0x30, 0x05, 0x09}));
        }
        clock_.Advance(100ms);
        sincePoll_ += 100ms;
        if (sincePoll_ >= std::chrono::milliseconds(DeviceSession::PollIntervalMs)) {
            sincePoll_ -= std::chrono::milliseconds(DeviceSession::PollIntervalMs);
            session_->PollTick();
        }
        session_->MainTick();
        Answer();
    }
    void TickFor(std::chrono::milliseconds span) {
        for (auto t = 0ms; t < span; t += 100ms) {
            Tick();
        }
    }
    // Lets the first `frames` record frames held back go (all of them unless given).
    void ReleaseRecords(size_t frames = SIZE_MAX) {
        const size_t count = std::min(frames, heldRecords_.size());
        adapter_->incoming.insert(adapter_->incoming.end(), heldRecords_.begin(),
                                  heldRecords_.begin() + std::ptrdiff_t(count));
        heldRecords_.erase(heldRecords_.begin(), heldRecords_.begin() + std::ptrdiff_t(count));
    }

    void ReleaseSerialReplies() {
        adapter_->incoming.insert(adapter_->incoming.end(), lateSerialReplies_.begin(),
                                  lateSerialReplies_.end());
        lateSerialReplies_.clear();
    }

    Machine& Device() { return machine_; }
    DeviceSession& Session() { return *session_; }
    RecordingStore& Store() { return store_; }
    QuietViews& Views() { return views_; }

  private:
    // The main board's answers to everything the session sent since the last tick.
    void Answer() {
        for (; answered_ < adapter_->written.size(); ++answered_) {
            const CanMessage& m = adapter_->written[answered_];
            if (m.id == Id::ParamRequest && m.data[6] == 0) {
                AnswerRead(m.data[4] | (m.data[5] << 8));
            } else if (m.id == Id::RecordRequest) {
                const test::SentRequest r = test::RequestOf(m);
                for (uint32_t n = r.first; n < r.first + r.count; ++n) {
                    SendRecord(n);
                }
            }
        }
        if (!machine_.holdRecords) {
            ReleaseRecords();
        }
    }
    void AnswerRead(int index) {
        std::optional<int32_t> value;
        if (index == 28) {
            value = machine_.days;
        } else if (index == 31) {
            if (machine_.serial == SerialAnswer::Before) {
                value = Serial;
            } else if (machine_.serial == SerialAnswer::AfterDownload) {
                lateSerialReplies_.push_back(ParamReplyFrame(31, Serial));
            }
        } else if (index < 8) {
            if (machine_.pieceCountersAnswer) {
                value = 5000 + 10 * machine_.days;
            }
        } else if (index < ParamCount) {
            value = 0;
        }
        if (value) {
            adapter_->incoming.push_back(ParamReplyFrame(index, *value));
        }
    }
    // A record request's number names a castration from 100000 on, a day below.
    void SendRecord(uint32_t requestNumber) {
        if (requestNumber >= CastrationLogTraits::RecordNumberBase) {
            const int position = int(requestNumber - CastrationLogTraits::RecordNumberBase);
            test::CastrationBody body;
            if (position >= 1 && position <= machine_.castrations) {
                test::CastrationFields f;
                f.nummer = position;
                f.kanalByte = uint8_t(1 + position % 3);
                body = test::MakeCastrationBody(f);
            } else {
                body.fill(0xFF);  // an empty slot of the ring reads as erased memory
            }
            Hold(test::FramesOf(uint16_t(position), CastrationLogTraits::FirstPart, body));
        } else {
            const int position = requestNumber == 0 ? DailyLog::Capacity : int(requestNumber);
            if (position > machine_.days) {
                return;
            }
            // One day apart from 1 March 2024 on, ten castrations a day.
            const QDate date = QDate(2024, 3, 1).addDays(position - 1);
            auto bcd = [](int v) { return uint8_t((v / 10) * 16 + v % 10); };
            Hold(test::FramesOf(
                uint16_t(position), DailyLogTraits::FirstPart,
                test::MakeDailyBody(position, bcd(date.day()), bcd(date.month()),
                                    bcd(date.year() - 2000), 5000 + 10 * (position - 1))));
        }
    }
    void Hold(const std::vector<CanMessage>& frames) {
        heldRecords_.insert(heldRecords_.end(), frames.begin(), frames.end());
    }

    Machine machine_;
    FakeClock clock_;
    QuietViews views_;
    RecordingStore store_;
    ScriptedAdapter* adapter_;  // owned by the session
    std::unique_ptr<DeviceSession> session_;
    size_t answered_ = 0;
    int ticks_ = 0;
    std::chrono::milliseconds sincePoll_{0};
    std::vector<CanMessage> heldRecords_;
    std::vector<CanMessage> lateSerialReplies_;
};

std::vector<int32_t> Numbers(int count) {
    std::vector<int32_t> numbers;
    for (int n = 1; n <= count; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

const QString SerialText = QString::number(Serial);

struct SessionCase {
    const char* name;
    Machine machine;
    bool loadDaily;
    bool loadCastrations;
    bool storeFails;
    std::vector<Merge> merges;  // in the order the store saw them
    const char* message;        // a part of the last archive message
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceSessionMerges : public testing::TestWithParam<SessionCase> {};

TEST_P(DeviceSessionMerges, MergesEachFinishedDownloadUnderItsSerialNumber) {
    const SessionCase& c = GetParam();
    SessionHarness h(c.machine);
    h.Store().fail = c.storeFails;
    if (c.loadCastrations) {
        h.Session().RequestCastrationDownload();
    }
    if (c.loadDaily) {
        h.Session().RequestDailyDownload();
    }
    h.TickFor(500ms);
    if (c.machine.holdRecords) {
        h.ReleaseRecords();  // every record frame in the next read pump
        h.Tick();
    }
    if (c.machine.serial == SerialAnswer::AfterDownload) {
        h.TickFor(1s);  // the lists are filled and wait for the serial number
        EXPECT_TRUE(h.Store().merges.empty());
        h.ReleaseSerialReplies();
    }
    if (!c.machine.pieceCountersAnswer) {
        h.TickFor(4s);  // past the patience: the newest day is merged with its count unknown
        h.Device().pieceCountersAnswer = true;  // the poll cycle reads them in the end
    }
    h.TickFor(4s);  // past the serial number's patience

    // The front end hears of every finished download at once, an empty log's too.
    EXPECT_EQ(h.Views().dailyFinished, c.loadDaily ? 1 : 0);
    EXPECT_EQ(h.Views().castrationsFinished, c.loadCastrations ? 1 : 0);
    EXPECT_EQ(h.Store().merges, c.merges);
    ASSERT_FALSE(h.Views().archiveMessages.isEmpty());
    EXPECT_TRUE(h.Views().archiveMessages.constLast().contains(QString::fromUtf8(c.message)))
        << h.Views().archiveMessages.join(u'\n').toStdString();
}

const Merge Castrations40{Merge::Castrations, SerialText, Numbers(40), 0};
const Merge Days12{Merge::Daily, SerialText, Numbers(12), 0};

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceSessionMerges,
    testing::Values(SessionCase{"CastrationsSerialKnownBefore",
                                {SerialAnswer::Before, true, 0, 40},
                                false,
                                true,
                                false,
                                {Castrations40},
                                "40 neue Kastrationen des Geräts 41007"},
                    SessionCase{"DailySerialKnownBefore",
                                {SerialAnswer::Before, true, 12, 0},
                                true,
                                false,
                                false,
                                {Days12},
                                "12 neue Tageswerte des Geräts 41007"},
                    SessionCase{"SerialArrivesAfterTheDownload",
                                {SerialAnswer::AfterDownload, true, 12, 40},
                                true,
                                true,
                                false,
                                {Castrations40, Days12},
                                "neue Tageswerte"},
                    SessionCase{"SerialNeverArrives",
                                {SerialAnswer::Never, true, 12, 40},
                                true,
                                true,
                                false,
                                {},
                                "Seriennummer (Parameter 31) ist nicht lesbar"},
                    SessionCase{"NewestDayCountedLater",
                                {SerialAnswer::Before, false, 12, 0},
                                true,
                                false,
                                false,
                                {Merge{Merge::Daily, SerialText, Numbers(12), 1},
                                 Merge{Merge::Daily, SerialText, {12}, 0}},
                                "12 neue Tageswerte"},
                    SessionCase{"EmptyLogs",
                                {SerialAnswer::Before, true, 0, 0},
                                true,
                                true,
                                false,
                                {Merge{Merge::Castrations, SerialText, {}, 0},
                                 Merge{Merge::Daily, SerialText, {}, 0}},
                                "0 neue Tageswerte"},
                    SessionCase{"MergeFails",
                                {SerialAnswer::Before, true, 12, 40},
                                true,
                                true,
                                true,
                                {},
                                "nicht archiviert"},
                    SessionCase{"BothLogsEndInOneTick",
                                {SerialAnswer::Before, true, 12, 40, true},
                                true,
                                true,
                                false,
                                {Castrations40, Days12},
                                "12 neue Tageswerte"}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

// How far a download is, as both front ends show it: the records listed so far of those that can
// still be, so that the empty slots of a ring not yet full take nothing from either side.
TEST(DeviceSessionProgress, CountsListedRecordsOfThoseTheRingCanStillHold) {
    SessionHarness h({SerialAnswer::Before, true, 0, 40, true});
    EXPECT_EQ(h.Session().Progress(LogKind::Castrations), DownloadProgress{});
    h.Session().RequestCastrationDownload();
    h.Tick();
    EXPECT_EQ(h.Session().Progress(LogKind::Castrations),
              (DownloadProgress{true, 0, CastrationLog::Capacity}));
    // The first 100 slots: the machine's 40 castrations and 60 empty slots.
    h.ReleaseRecords(100 * 3);
    h.Tick();
    EXPECT_EQ(h.Session().Progress(LogKind::Castrations),
              (DownloadProgress{true, 40, CastrationLog::Capacity - 60}));
    h.ReleaseRecords();
    h.Tick();
    ASSERT_TRUE(h.Session().FinishedCastrations());
    EXPECT_EQ(h.Session().FinishedCastrations()->records.size(), 40u);
    EXPECT_EQ(h.Session().Progress(LogKind::Castrations), DownloadProgress{});
    EXPECT_EQ(h.Session().Progress(LogKind::Daily), DownloadProgress{});
}

}  // namespace
}  // namespace kv4100
