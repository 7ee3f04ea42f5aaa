/*
 * Drives ParamTransfer through its public calls, with a fake clock, a recording view and the
 * fixture as device link. Requests appear as frames in a list, answers are fed in as built reply
 * frames, and time passes only when a test advances the clock. The tests cover reading all
 * parameters with retries and giving up, the poll cycle, the cache and the summaries derived from
 * it, writing with read-back, and setting the device clock. Many of them depend on one slot for
 * the next pending read, which the read-all and the read-back share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "FakeClock.h"
#include "params/ParamTransfer.h"

namespace kv4100 {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

class RecordingView final : public ParamView {
  public:
    // Keeps the latest text per index, so the size of the map is the number of different
    // parameters shown. The other callbacks append, which lets a test check how often and in what
    // order they came.
    void ValueTextChanged(int index, const QString& text) override { texts[index] = text; }
    void ExportEnabledChanged(bool enabled) override { exportEnabled.push_back(enabled); }
    void CounterMaxChanged(const QString& text) override { counterSum.push_back(text); }
    void ServiceRestChanged(const QString& text) override { serviceRest.push_back(text); }
    void ServiceDateChanged(const QString& text) override { serviceDate.push_back(text); }
    void ReadAllIncomplete(const QList<int>& missing) override { incomplete.push_back(missing); }

    std::map<int, QString> texts;
    std::vector<bool> exportEnabled;
    QStringList counterSum;
    QStringList serviceRest;
    QStringList serviceDate;
    std::vector<QList<int>> incomplete;
};

CanMessage Reply(int index, int32_t raw) {
    CanMessage m;
    m.id = Id::ParamReply;
    m.length = 8;
    // Shifting the unsigned form keeps the byte split well defined for negative values too. Raw
    // 0x241231 gives the bytes 31 12 24 00.
    const auto u = static_cast<uint32_t>(raw);
    m.data[0] = static_cast<uint8_t>(u);
    m.data[1] = static_cast<uint8_t>(u >> 8);
    m.data[2] = static_cast<uint8_t>(u >> 16);
    m.data[3] = static_cast<uint8_t>(u >> 24);
    m.data[4] = static_cast<uint8_t>(index);
    // The index takes two bytes, so a reply can carry one far outside the table, such as 0x3FF.
    m.data[5] = static_cast<uint8_t>(index >> 8);
    return m;
}

// The test stands in for the adapter link: it keeps what is sent and says how the link is.
class ParamTransferTest : public testing::Test, public DeviceLink {
  protected:
    void SendFrame(const CanMessage& m) override { sent.push_back(m); }
    bool AdapterConnected() const override { return adapterConnected; }
    bool MainBoardAlive() const override { return mainBoardAlive; }

    // The parameter steps of one main tick, in the tick's order.
    void MainTick() {
        // The clock moves first because the read-all is paced by elapsed time. ReadAllTick comes
        // before the send so that a retry it picks goes out in the same tick; the other way round
        // it would leave one tick late.
        clock.Advance(milliseconds(100));
        transfer.ReadAllTick();
        transfer.SendPendingParamRequest();
    }

    // Index of every read request sent since the last call; writes are not expected here.
    std::vector<int> TakeReads() {
        std::vector<int> reads;
        for (const CanMessage& m : sent) {
            EXPECT_EQ(m.id, Id::ParamRequest);
            EXPECT_EQ(m.data[6], 0) << "a write where only reads were expected";
            // Joins both index bytes, low byte first, as the request for all parameters has an
            // index of its own besides 0 to 63.
            reads.push_back(m.data[4] | (m.data[5] << 8));
        }
        // Emptying the list makes each call report just the requests since the one before. A test
        // that writes has to clear the frame itself first.
        sent.clear();
        return reads;
    }

    // Zero is a value like any other: after this call every index counts as answered.
    void ReplyAll(int32_t raw = 0) {
        for (int i = 0; i < ParamCount; ++i) {
            transfer.HandleParamReply(Reply(i, raw));
        }
    }

    FakeClock clock;
    RecordingView view;
    std::vector<CanMessage> sent;
    // The link overrides return these flags at the moment they are asked, so a test can drop and
    // restore the link between two ticks.
    bool adapterConnected = true;
    bool mainBoardAlive = true;
    ParamTransfer transfer{clock, *this, view, QLocale(QLocale::English)};
};

TEST_F(ParamTransferTest, ReadAllWithEverythingCachedSendsOneRequestAndEndsAt64Replies) {
    ReplyAll();
    transfer.StartReadAll();
    EXPECT_THAT(TakeReads(), IsEmpty()) << "the click itself sends nothing";

    MainTick();
    EXPECT_THAT(TakeReads(), ElementsAre(ReadAllIndex));
    // Every index already holds a value, so there is nothing to ask for again, even long after the
    // quiet period.
    for (int t = 0; t < 5; ++t) {
        MainTick();
    }
    EXPECT_THAT(TakeReads(), IsEmpty());

    for (int i = 0; i < ParamCount - 1; ++i) {
        transfer.HandleParamReply(Reply(i, 1));
    }
    // 63 replies are not enough even though the cache is complete: the read-all needs 64 replies
    // counted since its start as well as a value for every index.
    EXPECT_TRUE(transfer.ReadAllActive());
    EXPECT_FALSE(transfer.ExportEnabled());
    transfer.HandleParamReply(Reply(5, 1));  // the 64th reply, whatever its index
    EXPECT_FALSE(transfer.ReadAllActive());
    EXPECT_THAT(view.exportEnabled, ElementsAre(true));
}

TEST_F(ParamTransferTest, AfterTheQuietPeriodEachTickAsksForTheFirstMissingIndex) {
    transfer.StartReadAll();
    MainTick();  // 100 ms: sends the read-all
    EXPECT_THAT(TakeReads(), ElementsAre(ReadAllIndex));
    for (int i = 0; i < 10; ++i) {
        transfer.HandleParamReply(Reply(i, i));
    }
    // The quiet period is measured from the start of the read-all and has to be exceeded, not just
    // reached.
    MainTick();  // exactly 200 ms: still quiet
    EXPECT_THAT(TakeReads(), IsEmpty());
    MainTick();  // 300 ms
    MainTick();  // no reply came: the same index again
    EXPECT_THAT(TakeReads(), ElementsAre(10, 10));
    EXPECT_TRUE(transfer.ReadAllRetry());

    // With 10 and 12 answered the first gap is 11, and once 11 has come it is 13. The reply to 12
    // arrived without having been asked for and is not requested again.
    transfer.HandleParamReply(Reply(10, 0));
    transfer.HandleParamReply(Reply(12, 0));
    MainTick();
    transfer.HandleParamReply(Reply(11, 0));
    MainTick();
    EXPECT_THAT(TakeReads(), ElementsAre(11, 13));
}

TEST_F(ParamTransferTest, ReadAllEndsOnlyWhenEveryIndexHoldsAValue) {
    transfer.StartReadAll();
    MainTick();
    TakeReads();
    // 64 replies counted, but index 63 never answered: poll replies fill the count.
    for (int i = 0; i < ParamCount - 1; ++i) {
        transfer.HandleParamReply(Reply(i, 0));
    }
    // These two repeat indices already answered, bringing the count to 63 + 2 = 65 while 63 still
    // has no value.
    transfer.HandleParamReply(Reply(24, 0));
    transfer.HandleParamReply(Reply(25, 0));
    EXPECT_EQ(transfer.ReadAllReplies(), 65);
    EXPECT_TRUE(transfer.ReadAllActive());
    EXPECT_FALSE(transfer.ExportEnabled());

    MainTick();  // 200 ms: quiet period
    MainTick();
    MainTick();
    EXPECT_THAT(TakeReads(), ElementsAre(63, 63)) << "the pacing goes on past 63 replies";

    // The last gap closes with this reply, so the read-all ends at once, without waiting for a
    // tick.
    transfer.HandleParamReply(Reply(63, 7));
    EXPECT_FALSE(transfer.ReadAllActive());
    EXPECT_THAT(view.exportEnabled, ElementsAre(true));
    MainTick();
    EXPECT_THAT(TakeReads(), IsEmpty());
}

TEST_F(ParamTransferTest, ReadAllGivesUpOnAnIndexTheBoardNeverAnswersAndNamesIt) {
    // The board answers every read at once, except index 12; the read-all's answer to index 40
    // is lost on the way.
    transfer.StartReadAll();
    std::vector<int> reads;
    const MonoTime start = clock.Monotonic();
    // The 30 s limit on the fake clock turns a read-all that never gives up into a failed check
    // instead of an endless loop.
    while (transfer.ReadAllActive() && clock.Monotonic() - start < milliseconds(30000)) {
        MainTick();
        for (const int index : TakeReads()) {
            reads.push_back(index);
            for (int i = 0; i < ParamCount; ++i) {
                // The read-all request brings every index but 12 and 40; a single request brings
                // just its own. The next line then drops 12 in both cases, so 40 can be fetched
                // singly and 12 never arrives.
                const bool answered = index == ReadAllIndex ? i != 12 && i != 40 : i == index;
                if (answered && i != 12) {
                    transfer.HandleParamReply(Reply(i, 0));
                }
            }
        }
    }
    EXPECT_FALSE(transfer.ReadAllActive());
    // The requests go out at 100 ms for all, at 300, 400 and 500 ms for 12 and at 600 ms for 40.
    // Three seconds after that last new value is about 3.6 s, within the limit.
    EXPECT_LE(clock.Monotonic() - start, milliseconds(4000)) << "3 s after index 40 came";
    EXPECT_THAT(std::vector<int>(reads.begin(), reads.begin() + 5),
                ElementsAre(ReadAllIndex, 12, 12, 12, 40))
        << "the silent index must not keep the lost one from being asked";
    EXPECT_TRUE(transfer.Value(40).Valid);
    // Index 40 was fetched in the end, so the report names 12 alone.
    EXPECT_THAT(view.incomplete, ElementsAre(QList<int>{12}));
    // Giving up still enables the export, so one silent parameter does not block it for good.
    EXPECT_TRUE(transfer.ExportEnabled());
    EXPECT_EQ(ReadAllIncompleteMessage({12, 40}),
              QStringLiteral("Keine Antwort vom Gerät für Parameter 12, 40"));

    MainTick();
    EXPECT_THAT(TakeReads(), IsEmpty()) << "no more retries once it gave up";
}

TEST_F(ParamTransferTest, ReadBackOfAWriteGoesOutWhileTheReadAllRetries) {
    transfer.StartReadAll();
    MainTick();
    for (int i = 0; i < ParamCount; ++i) {
        if (i != 12) {
            transfer.HandleParamReply(Reply(i, 0));
        }
    }
    // These ticks reach 200 ms, still quiet, and 300 ms, where the first retry goes out.
    MainTick();
    MainTick();
    EXPECT_THAT(TakeReads(), ElementsAre(ReadAllIndex, 12)) << "retrying index 12";

    ASSERT_EQ(transfer.WriteParamText(8, QStringLiteral("25.5")), ParamTransfer::WriteResult::Sent);
    // The write frame leaves at once; it is removed because TakeReads accepts reads only.
    sent.clear();
    MainTick();
    // The read-back already waits in the slot, and the retry must not overwrite it. Index 12 is
    // asked again one tick later.
    EXPECT_THAT(TakeReads(), ElementsAre(8));
    MainTick();
    EXPECT_THAT(TakeReads(), ElementsAre(12));
}

TEST_F(ParamTransferTest, ReadAllIsCancelledWithoutMainBoardButItsRequestStillGoesOut) {
    mainBoardAlive = false;
    transfer.StartReadAll();
    MainTick();
    EXPECT_FALSE(transfer.ReadAllActive());
    // The request was queued by StartReadAll, and cancelling does not take it out of the slot.
    EXPECT_THAT(TakeReads(), ElementsAre(ReadAllIndex));

    // A reply after the cancel neither counts nor enables the export.
    mainBoardAlive = true;
    // These 64 replies would complete a running read-all, so the checks below show that it has
    // really ended.
    ReplyAll();
    EXPECT_EQ(transfer.ReadAllReplies(), 0);
    EXPECT_THAT(view.exportEnabled, IsEmpty());
}

TEST_F(ParamTransferTest, PollCycleReadsElevenIndicesAndPausesWithoutLink) {
    for (int t = 0; t < 3; ++t) {
        transfer.PollTick();
    }
    // Neither the tick without a main board nor the one without an adapter sends anything or moves
    // the cycle on: the next read is index 1, right after 0.
    mainBoardAlive = false;
    transfer.PollTick();
    mainBoardAlive = true;
    adapterConnected = false;
    transfer.PollTick();
    adapterConnected = true;
    for (int t = 0; t < 9; ++t) {
        transfer.PollTick();
    }
    // The cycle is 24, 25, 0 to 7 and 28. The twelve ticks with a link go through it once and
    // start again at 24.
    EXPECT_THAT(TakeReads(), ElementsAre(24, 25, 0, 1, 2, 3, 4, 5, 6, 7, 28, 24));
}

TEST_F(ParamTransferTest, CounterSummaryShowsTheHighestCounterOnceAllEightArrived) {
    // The service limit arrives first, but no rest can be shown until all eight counters 0 to 7
    // are known.
    transfer.HandleParamReply(Reply(25, 1000));
    for (int i = 0; i < 7; ++i) {
        transfer.HandleParamReply(Reply(i, (i + 1) * 100));
    }
    EXPECT_THAT(view.counterSum, IsEmpty());
    EXPECT_THAT(view.serviceRest, IsEmpty());

    transfer.HandleParamReply(Reply(7, 800));
    EXPECT_EQ(view.counterSum.back(), QStringLiteral("800"));
    // The rest is the service limit minus the highest counter: 1000 - 800 = 200.
    EXPECT_EQ(view.serviceRest.back(), QStringLiteral("200"));

    transfer.HandleParamReply(Reply(3, 50));  // a lower reading does not lower the maximum
    EXPECT_EQ(transfer.PieceCountMax(), 800);
    transfer.HandleParamReply(Reply(25, 700));
    // A passed limit is shown as a negative rest, 700 - 800 = -100, and is not cut off at zero.
    EXPECT_EQ(view.serviceRest.back(), QStringLiteral("-100"));

    const auto restWrites = view.serviceRest.size();
    transfer.HandleParamReply(Reply(25, 0));
    EXPECT_EQ(view.serviceRest.size(), restWrites) << "no rest without a service counter";
}

TEST_F(ParamTransferTest, RepliesFillTheCacheTextsServiceDateAndHandOverToTheDownload) {
    transfer.HandleParamReply(Reply(24, 0x241231));
    // The hex digits of the raw value are read as year, month and day.
    EXPECT_EQ(view.texts[24], QStringLiteral("31.12.24"));
    EXPECT_THAT(view.serviceDate, ElementsAre(QStringLiteral("31.12.24")));

    transfer.HandleParamReply(Reply(8, 255));
    EXPECT_EQ(transfer.ValueText(8), QStringLiteral("25.5"));
    EXPECT_DOUBLE_EQ(transfer.Value(8).Scaled, 25.5);
    EXPECT_EQ(transfer.Value(8).Raw, 255);
    EXPECT_TRUE(transfer.Value(8).Valid);

    transfer.HandleParamReply(Reply(28, 1234));
    EXPECT_EQ(transfer.Value(28).Raw, 1234);

    // 64 is the first index past the table. Both replies must be dropped, which leaves the texts
    // of 24, 8 and 28.
    transfer.HandleParamReply(Reply(64, 1));  // no such parameter
    transfer.HandleParamReply(Reply(0x3FF, 1));
    EXPECT_EQ(view.texts.size(), 3u);
}

TEST_F(ParamTransferTest, EditDialogOnlyForReadEditableParameters) {
    EXPECT_FALSE(transfer.EditableText(8)) << "editable, but no reply yet";
    ReplyAll(300);
    EXPECT_EQ(transfer.EditableText(8), QStringLiteral("30.0"));
    EXPECT_FALSE(transfer.EditableText(40)) << "not editable";
    // Date and time have a cached value by now, so it is not a missing reply that keeps them from
    // being edited.
    EXPECT_FALSE(transfer.EditableText(Param::ClockDate));
    EXPECT_FALSE(transfer.EditableText(Param::ClockTime));
    EXPECT_FALSE(transfer.EditableText(-1)) << "the header row";
}

TEST_F(ParamTransferTest, WriteSendsTheRawValueAndReadsItBackAtTheNextTick) {
    // The decimal comma is accepted although the transfer was given an English locale.
    ASSERT_EQ(transfer.WriteParamText(8, QStringLiteral("25,5")), ParamTransfer::WriteResult::Sent);
    ASSERT_EQ(sent.size(), 1u);
    const CanMessage& write = sent.front();
    EXPECT_EQ(write.id, Id::ParamRequest);
    // 25.5 is sent as 255, which is 0xFF in the lowest byte. Byte 4 is the index and byte 6 marks
    // the write.
    EXPECT_THAT(write.data, ElementsAreArray({0xFF, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00}));
    EXPECT_EQ(transfer.PendingParamIndex(), 8);
    sent.clear();

    MainTick();
    EXPECT_THAT(TakeReads(), ElementsAre(8));
}

TEST_F(ParamTransferTest, TextThatIsNoValueSendsNothing) {
    EXPECT_EQ(transfer.WriteParamText(8, QStringLiteral("abc")),
              ParamTransfer::WriteResult::NotAValue);
    EXPECT_EQ(transfer.WriteParamText(31, QString()), ParamTransfer::WriteResult::NotAValue);
    // Typed slips that once went out as Nein and 00.00.00.
    EXPECT_EQ(transfer.WriteParamText(20, QStringLiteral("Ja!")),
              ParamTransfer::WriteResult::NotAValue);
    EXPECT_EQ(transfer.WriteParamText(24, QStringLiteral("heute")),
              ParamTransfer::WriteResult::NotAValue);
    EXPECT_THAT(sent, IsEmpty());
    // A refused text must not leave a read-back waiting either, since nothing was written.
    EXPECT_EQ(transfer.PendingParamIndex(), ParamTransfer::NoPending);
}

TEST_F(ParamTransferTest, ReadNowReplacesThePendingRead) {
    transfer.StartReadAll();
    // Sends its request directly and gives up the read queued by StartReadAll, so the next send
    // finds an empty slot.
    transfer.ReadParamNow(31);
    EXPECT_THAT(TakeReads(), ElementsAre(31));
    transfer.SendPendingParamRequest();
    EXPECT_THAT(TakeReads(), IsEmpty());
}

TEST_F(ParamTransferTest, ClockSetSendsDateAndTimeFromTheLocalClock) {
    // 7 March 2024, 09:05:30
    transfer.RequestClockSet();
    // The request just sets a flag; the frames are built in SendClock, from the time at that
    // moment.
    EXPECT_TRUE(transfer.ClockSetPending());
    EXPECT_THAT(sent, IsEmpty());
    transfer.SendClock();
    EXPECT_FALSE(transfer.ClockSetPending());
    ASSERT_EQ(sent.size(), 2u);
    // Decimal digits are packed as hex digits, lowest byte first: day 07, month 03, year 24 for
    // index 0x3A, then seconds 30, minutes 05, hours 09 for index 0x3B.
    EXPECT_THAT(sent[0].data, ElementsAreArray({0x07, 0x03, 0x24, 0x00, 0x3A, 0x00, 0x01, 0x00}));
    EXPECT_THAT(sent[1].data, ElementsAreArray({0x30, 0x05, 0x09, 0x00, 0x3B, 0x00, 0x01, 0x00}));
    EXPECT_EQ(transfer.PendingParamIndex(), ParamTransfer::NoPending) << "no read-back";
}

TEST_F(ParamTransferTest, ClockSetWithoutAdapterIsForgotten) {
    adapterConnected = false;
    transfer.RequestClockSet();
    transfer.SendClock();
    // The flag is cleared although nothing was sent, so a later connection does not set the clock
    // from an old request.
    EXPECT_FALSE(transfer.ClockSetPending());
    EXPECT_THAT(sent, IsEmpty());
}

}  // namespace
}  // namespace kv4100
