#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FakeClock.h"
#include "diagnostics/ReplayAdapter.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;
constexpr TPCANHandle Channel = Pcan::FirstUsbChannel;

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
            .arg(QDir::toNativeSeparators(dir.filePath("trace.log"))));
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

TEST_F(ReplayAdapterTest, TraceWithoutFramesIsAnAdapterThatCannotOpen) {
    ReplayAdapter adapter(Trace("nothing here\n(1.0) can0 123##1FF\n"), 1.0, clock);
    EXPECT_NE(adapter.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_EQ(adapter.FailureReason(),
              QStringLiteral("Aufzeichnung %1 enthält keinen CAN-Frame (2 fehlerhafte Zeilen)")
                  .arg(QDir::toNativeSeparators(dir.filePath("trace.log"))));

    ReplayAdapter missing(dir.filePath("none.log"), 1.0, clock);
    EXPECT_NE(missing.CAN_Initialize(Channel, Pcan::Baud250k, 0, 0, 0), Pcan::Ok);
    EXPECT_TRUE(
        missing.FailureReason().startsWith("Aufzeichnung kann nicht gelesen werden: " +
                                           QDir::toNativeSeparators(dir.filePath("none.log"))));
}

}  // namespace
}  // namespace kv4100
