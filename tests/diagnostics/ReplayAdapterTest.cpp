#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "FakeClock.h"
#include "diagnostics/ReplayAdapter.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;
constexpr TPCANHandle Channel = Pcan::FirstUsbChannel;

// The most memory this process has held so far; 0 where the system does not say, and under
// AddressSanitizer, whose quarantine holds on to every buffer freed while the file is read.
qint64 PeakResidentKilobytes() {
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 0;
#endif
#endif
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

class ReplayAdapterTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    FakeClock clock;

    QString Trace(const QByteArray& text) {
        const QString path = dir.filePath("trace.log");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    std::vector<uint32_t> ReadIds(ReplayAdapter& adapter) {
        std::vector<uint32_t> ids;
        CanMessage m;
        while (adapter.CAN_Read(Channel, m) == Pcan::Ok) {
            ids.push_back(m.id);
        }
        return ids;
    }
};

TEST_F(ReplayAdapterTest, PlaysFramesAtTheirRecordedPaceAndDropsSentOnes) {
    // Written by hand in another candump tool's style: lower case, dots, direction marks.
    ReplayAdapter adapter(Trace("(1700000000.100000) vcan0 10a#01.02 R\n"
                                "garbage line\n"
                                "\n"
                                "(1700000000.150000) vcan0 10b#03 R\n"
                                "(1700000000.300000) vcan0 01000010#0102030405060708 R\n"
                                "(1700000000.300001) vcan0 123##0DEAD\n"),
                          1.0, clock);
    ASSERT_EQ(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{0x10A});
    clock.Advance(milliseconds(49));
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{});
    clock.Advance(milliseconds(1));
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{0x10B});
    EXPECT_EQ(adapter.CAN_Write(Channel, CanMessage{}), Pcan::Ok);
    EXPECT_EQ(adapter.CAN_GetStatus(Channel), Pcan::Ok);
    EXPECT_EQ(adapter.FailureReason(), "");
    clock.Advance(milliseconds(150));
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{0x01000010});

    EXPECT_EQ(adapter.CAN_GetStatus(Channel), Pcan::HardwareGone);
    EXPECT_EQ(
        adapter.FailureReason(),
        QStringLiteral("Wiedergabe beendet: 3 Frames aus %1, 2 fehlerhafte Zeilen übersprungen")
            .arg(dir.filePath("trace.log")));
    // The link opens it again after the loss; the trace does not start over.
    EXPECT_EQ(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{});
}

TEST_F(ReplayAdapterTest, SpeedDividesTheWaits) {
    const auto choice = ReplayAdapter::ParseChoice("/tmp/a@b/trace.log@4x");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, "/tmp/a@b/trace.log");
    EXPECT_EQ(choice->speed, 4.0);
    EXPECT_EQ(ReplayAdapter::ParseChoice("t.log")->speed, 1.0);
    EXPECT_FALSE(ReplayAdapter::ParseChoice("t.log@0x"));
    EXPECT_FALSE(ReplayAdapter::ParseChoice("@2x"));

    ReplayAdapter adapter(Trace("(10.0) can0 001#\n(11.0) can0 002#\n"), 4.0, clock);
    ASSERT_EQ(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_EQ(ReadIds(adapter).size(), 1u);
    clock.Advance(milliseconds(250));
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{2});
}

// The trace's clock may jump: set back while recording, the frames after it keep their pace; far
// ahead (a clock error, a damaged time stamp), the replay waits the longest pause, not years.
TEST_F(ReplayAdapterTest, TimeGoingBackKeepsThePaceAndTimeFarAheadWaitsOnlyTheLongestPause) {
    ReplayAdapter adapter(Trace("(100.0) can0 001#\n"
                                "(101.0) can0 002#\n"
                                "(50.0) can0 003#\n"
                                "(50.5) can0 004#\n"
                                "(99999999999.0) can0 005#\n"
                                "(99999999999.25) can0 006#\n"),
                          1.0, clock);
    ASSERT_EQ(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    const milliseconds longestPause(ReplayAdapter::LongestPauseMicros / 1000);
    const struct {
        milliseconds after;
        std::vector<uint32_t> ids;
    } steps[] = {
        {milliseconds(0), {1}},   {milliseconds(1000), {2, 3}},         {milliseconds(499), {}},
        {milliseconds(1), {4}},   {longestPause - milliseconds(1), {}}, {milliseconds(1), {5}},
        {milliseconds(250), {6}},
    };
    for (const auto& step : steps) {
        clock.Advance(step.after);
        EXPECT_EQ(ReadIds(adapter), step.ids) << step.after.count() << " ms later";
    }
    EXPECT_EQ(adapter.CAN_GetStatus(Channel), Pcan::HardwareGone);
    EXPECT_EQ(adapter.FramesPlayed(), 6);
}

// A line too long for a frame (a file that is no trace, a binary one chosen by mistake) is one
// bad line, read in pieces: the replay holds no more of it in memory than a frame's line.
TEST_F(ReplayAdapterTest, HugeLinesAndBinaryDataAreBadLinesAndCostNoMemory) {
    const QString path = dir.filePath("trace.log");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("(1.0) can0 001#01\n");
        // 64 MB without a line end, but with a frame's text at its start.
        const QByteArray piece(1 << 20, ' ');
        file.write("(1.1) can0 002#02");
        for (int i = 0; i < 64; ++i) {
            file.write(piece);
        }
        file.write("x\n");
        static const char binary[] = "\0\x01\xFF(1.2) can0 003#\n\x7F\x80\xFE\n";
        file.write(binary, sizeof binary - 1);
        file.write("(1.5) can0 004#04\n");
    }
    const qint64 peakBefore = PeakResidentKilobytes();
    ReplayAdapter adapter(path, 1.0, clock);
    ASSERT_EQ(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{1});
    clock.Advance(milliseconds(500));
    EXPECT_EQ(ReadIds(adapter), std::vector<uint32_t>{4});
    EXPECT_EQ(adapter.BadLines(), 3);
    if (peakBefore > 0) {
        EXPECT_LT(PeakResidentKilobytes() - peakBefore, 16 * 1024);
    }
}

TEST_F(ReplayAdapterTest, TraceWithoutFramesIsAnAdapterThatCannotOpen) {
    ReplayAdapter adapter(Trace("nothing here\n(1.0) can0 123##1FF\n"), 1.0, clock);
    EXPECT_NE(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_EQ(adapter.FailureReason(),
              QStringLiteral("Aufzeichnung %1 enthält keinen CAN-Frame (2 fehlerhafte Zeilen)")
                  .arg(dir.filePath("trace.log")));
    EXPECT_TRUE(adapter.FailureIsFinal());

    ReplayAdapter missing(dir.filePath("none.log"), 1.0, clock);
    EXPECT_NE(missing.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_TRUE(missing.FailureReason().startsWith("Aufzeichnung kann nicht gelesen werden: " +
                                                   dir.filePath("none.log")));
    EXPECT_TRUE(missing.FailureIsFinal());
}

}  // namespace
}  // namespace kv4100
