/*
 * Checks a CAN trace recording by the bytes it leaves on disk, with a fake clock moved by hand
 * instead of waiting. Frames reach the writer through RecordingAdapter, which sits between caller
 * and adapter, or by a direct Append; they wait in memory until a Tick a second later or a Stop
 * puts them in the file. A recording that ends by itself leaves its reason in TakeStopMessage. The
 * last test stands apart: it runs TrendRing far past its capacity and checks that its memory stays
 * put.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include "FakeClock.h"
#include "FileSizeLimit.h"
#include "ScriptedAdapter.h"
#include "diagnostics/RecordingAdapter.h"
#include "diagnostics/TraceWriter.h"
#include "diagnostics/TrendRing.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;

// A file that cannot be opened gives a text of its own, so a comparison with "" passes for an
// empty file but not for an absent one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

CanMessage Standard(uint32_t id, uint8_t byte) {
    CanMessage m;
    m.id = id;
    m.length = 1;
    m.data[0] = byte;
    return m;
}

// dir stands before path because path is built from it, and members are initialised in the order
// declared. At the end the writer is destroyed before dir removes its folder.
class TraceWriterTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    FakeClock clock{QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC)};
    TraceWriter writer;
    QString path = dir.filePath("trace.log");

    // Start answers with an error text, empty on success. ASSERT_EQ needs a void function and
    // leaves just this helper when it fails.
    void StartWriter() { ASSERT_EQ(writer.Start(path, clock.LocalNow(), clock.Monotonic()), ""); }
};

TEST_F(TraceWriterTest, FramesReadAndSentGoToTheFileOnceASecondAndOnStop) {
    ScriptedAdapter adapter;
    RecordingAdapter tap(adapter, writer, clock);
    tap.CAN_Write(0x51, Standard(0x100, 1));  // before the recording: not in the trace
    StartWriter();
    adapter.incoming.push_back(Standard(0x200, 2));
    CanMessage status;
    status.type = FrameType::Status;
    adapter.incoming.push_back(status);  // the adapter's own news, no bus frame
    clock.Advance(milliseconds(1));
    CanMessage read;
    while (tap.CAN_Read(0x51, read) == Pcan::Ok) {
    }
    clock.Advance(milliseconds(2));
    tap.CAN_Write(0x51, Standard(0x101, 3));

    // Three milliseconds after the start the file exists but is empty, as the two frames still
    // wait in memory.
    writer.Tick(clock.Monotonic());
    EXPECT_EQ(ReadAll(path), "") << "nothing is written before a second has passed";
    clock.Advance(milliseconds(1000));
    writer.Tick(clock.Monotonic());
    const QByteArray firstSecond =
        "(1700000000.251000) can0 200#02\n(1700000000.253000) can0 101#03\n";
    EXPECT_EQ(ReadAll(path), firstSecond);

    tap.CAN_Write(0x51, Standard(0x102, 4));
    // No Tick has come since the frame was appended, so Stop has to write it.
    writer.Stop();
    EXPECT_EQ(ReadAll(path), firstSecond + "(1700000001.253000) can0 102#04\n");
    EXPECT_FALSE(writer.Recording());
    EXPECT_EQ(writer.TakeStopMessage(), "");
    // 0x100, 0x101 and 0x102: the tap passes writes on whether or not a recording runs.
    EXPECT_EQ(adapter.written.size(), 3u);
}

TEST_F(TraceWriterTest, FullDiskStopsTheRecordingAndKeepsTheWholeLinesWritten) {
    StartWriter();
    for (int i = 0; i < 10; ++i) {
        writer.Append(clock.Monotonic(), Standard(0x200, uint8_t(i)));
    }
    writer.Tick(clock.Monotonic() + milliseconds(1000));
    const QByteArray before = ReadAll(path);
    ASSERT_EQ(before.count('\n'), 10);

#ifdef Q_OS_WIN
    GTEST_SKIP() << test::NoFileSizeLimit;
#else
    // The file may grow by half a line more: the disk is full from there on.
    {
        // A line such as "(1700000000.250000) can0 200#00" takes 32 bytes with its line end. Ten
        // make 320, so the limit of 335 leaves room for 15 bytes of the eleventh, which must not
        // stay behind as a torn line.
        const test::FileSizeLimit limit(before.size() + 15);
        for (int i = 0; i < 10; ++i) {
            writer.Append(clock.Monotonic(), Standard(0x300, uint8_t(i)));
        }
        // Without a Tick the ten frames are still in memory, so the write fails inside Stop.
        writer.Stop();
    }

    EXPECT_FALSE(writer.Recording());
    EXPECT_EQ(ReadAll(path), before);
    const QString message = writer.TakeStopMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Aufzeichnung beendet: ") + path +
                                   " kann nicht geschrieben werden ("))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("Die Frames bis dahin sind gespeichert."))
        << message.toStdString();
    EXPECT_EQ(writer.TakeStopMessage(), "") << "said once";
#endif
}

// On Unix a deleted file that is still open goes on taking writes without an error, so Tick has to
// notice the loss in another way than by a failed write.
TEST_F(TraceWriterTest, VanishedFolderStopsTheRecording) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows deletes no folder that holds an open file: a pulled stick cannot be "
                    "staged by deleting the folder";
#endif
    QTemporaryDir outer;
    const QString folder = outer.filePath("stick");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inFolder = folder + "/trace.log";
    ASSERT_EQ(writer.Start(inFolder, clock.LocalNow(), clock.Monotonic()), "");
    writer.Append(clock.Monotonic(), Standard(0x200, 1));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writer.Tick(clock.Monotonic() + milliseconds(1000));
    EXPECT_FALSE(writer.Recording());
    EXPECT_EQ(writer.TakeStopMessage(),
              QStringLiteral("Aufzeichnung beendet: %1 ist nicht mehr vorhanden.")
                  .arg(QDir::toNativeSeparators(inFolder)));
}

TEST_F(TraceWriterTest, UnwritableFileIsRefusedAtTheStart) {
    const QString missing = dir.filePath("no/such/folder/trace.log");
    const QString error = writer.Start(missing, clock.LocalNow(), clock.Monotonic());
    EXPECT_TRUE(error.startsWith(
        "Aufzeichnung kann nicht angelegt werden: " + QDir::toNativeSeparators(missing) + " ("))
        << error.toStdString();
    EXPECT_FALSE(writer.Recording());
}

TEST_F(TraceWriterTest, Log2ascConvertsTheTraceWithoutComplaint) {
    const QString log2asc = QStandardPaths::findExecutable("log2asc");
    if (log2asc.isEmpty()) {
        GTEST_SKIP() << "can-utils not installed";
    }
    StartWriter();
    // The frames cover different forms of a line: data, remote at the highest 11-bit id, extended
    // with eight bytes, and no data at all.
    CanMessage remote;
    remote.id = 0x7FF;
    remote.type = FrameType::Remote;
    CanMessage extended = Standard(0x01000123, 0xAB);
    extended.type = FrameType::Extended;
    extended.length = 8;
    CanMessage empty;
    empty.id = 0x0A0;
    for (const CanMessage& m : {Standard(0x123, 0xEF), remote, extended, empty}) {
        clock.Advance(milliseconds(10));
        writer.Append(clock.Monotonic(), m);
    }
    writer.Stop();
    QProcess process;
    process.start(log2asc, {"-I", path, "-O", dir.filePath("trace.asc"), "can0"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError(), "");
    EXPECT_EQ(process.readAllStandardOutput(), "");
    const QByteArray asc = ReadAll(dir.filePath("trace.asc"));
    EXPECT_TRUE(asc.contains("123")) << asc.toStdString();
    EXPECT_TRUE(asc.contains("1000123x")) << asc.toStdString();
    EXPECT_TRUE(asc.contains(" r")) << asc.toStdString();
}

TEST(TrendRing, KeepsTheLastHourInTheMemoryItStartedWith) {
    TrendRing ring;
    const size_t bytes = ring.AllocatedBytes();
    // Taken while the ring is still empty; the newest sample must later lie within Capacity slots
    // of this address, so a buffer moved elsewhere would show.
    const TrendSample* const storage = &ring.At(0);
    // A week of main ticks.
    constexpr int Week = 7 * 24 * 36000;
    for (int i = 0; i < Week; ++i) {
        TrendSample s;
        s.msecsSinceEpoch = qint64(i) * 100;
        ring.Add(s);
    }
    EXPECT_EQ(ring.Size(), TrendRing::Capacity);
    EXPECT_EQ(ring.AllocatedBytes(), bytes);
    // At(0) is the oldest sample kept: of the samples 0 to Week - 1 the ring holds the last
    // Capacity.
    EXPECT_EQ(ring.At(0).msecsSinceEpoch, qint64(Week - TrendRing::Capacity) * 100);
    EXPECT_EQ(ring.Newest().msecsSinceEpoch, qint64(Week - 1) * 100);
    EXPECT_GE(&ring.Newest(), storage);
    EXPECT_LT(&ring.Newest(), storage + TrendRing::Capacity);
}

}  // namespace
}  // namespace kv4100
