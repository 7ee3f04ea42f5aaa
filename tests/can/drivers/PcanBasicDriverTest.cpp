/*
 * Runs the PCAN-Basic wrapper against a scriptable substitute library and checks what crosses the
 * boundary in both directions. The fixture opens one library path twice, once through StandIn for
 * scripting and once in the driver, so an answer set on one side is what the driver's next call
 * meets, and the arguments it passed can be read back. Each fixture test initializes the channel
 * before it tries frames, values or status. The remaining tests build drivers on a library that is
 * absent, incomplete or copied in later, and most of them share one helper that expects every call
 * to fail.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstring>

#include "StandIn.h"
#include "can/drivers/PcanBasicDriver.h"

namespace kv4100 {
namespace {

using test::Record;
using test::StandIn;

class PcanBasicDriverTest : public ::testing::Test {
  protected:
    // Constructed before driver_, so the library is loaded and its reset has run before the driver
    // can make a call.
    StandIn standIn_{QStringLiteral(PCAN_STANDIN_PATH)};
    PcanBasicDriver driver_{QStringLiteral(PCAN_STANDIN_PATH)};
};

TEST_F(PcanBasicDriverTest, InitializeForwardsChannelBitRateAndZeroHardwareArguments) {
    ASSERT_EQ(driver_.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    EXPECT_TRUE(driver_.IsLoaded());
    EXPECT_TRUE(driver_.LoadError().isEmpty());

    // The expected values are written as numbers, not through the Pcan constants, so a changed
    // constant fails here instead of matching itself.
    const auto args = standIn_.Initialize();
    EXPECT_EQ(args.calls, 1);
    EXPECT_EQ(args.channel, 0x51);
    EXPECT_EQ(args.bitrate, 0x011C);
    EXPECT_EQ(args.hardwareType, 0);
    EXPECT_EQ(args.ioPort, 0u);
    EXPECT_EQ(args.interrupt, 0);

    // The library's own failure code comes back unchanged.
    standIn_.SetInitializeAnswer(0x1400);
    EXPECT_EQ(driver_.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), 0x1400u);
}

TEST_F(PcanBasicDriverTest, ReadTakesOneRecordByteExactWithoutTimestampThenQueueEmpty) {
    ASSERT_EQ(driver_.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    // identifier 0x18FF50E5 little-endian at 0, type extended at 4, length 8 at 5, data at 6.
    standIn_.PushReceived({0xE5, 0x50, 0xFF, 0x18, 0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
    // 0x23 0x01 is 0x123 low byte first, type 0 is standard, and length 2 makes only 0xAB and 0xCD
    // data.
    standIn_.PushReceived({0x23, 0x01, 0x00, 0x00, 0x00, 0x02, 0xAB, 0xCD, 0, 0, 0, 0, 0, 0, 0, 0});

    CanMessage message;
    ASSERT_EQ(driver_.CAN_Read(Pcan::FirstUsbChannel, message), Pcan::Ok);
    EXPECT_EQ(message.id, 0x18FF50E5u);
    EXPECT_EQ(message.type, FrameType::Extended);
    EXPECT_EQ(message.length, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(message.data[i], i + 1);
    }
    EXPECT_EQ(standIn_.ReadGotTimestamp(), 0);

    // The same object still holds the first frame, so these checks also show that id, type and
    // length are overwritten.
    ASSERT_EQ(driver_.CAN_Read(Pcan::FirstUsbChannel, message), Pcan::Ok);
    EXPECT_EQ(message.id, 0x123u);
    EXPECT_EQ(message.type, FrameType::Standard);
    EXPECT_EQ(message.length, 2);
    EXPECT_EQ(message.data[0], 0xAB);
    EXPECT_EQ(message.data[1], 0xCD);

    // Two records were pushed and two taken. An empty queue has its own status, which lets a
    // reading loop stop without treating it as a fault.
    EXPECT_EQ(driver_.CAN_Read(Pcan::FirstUsbChannel, message), Pcan::ReceiveQueueEmpty);
}

TEST_F(PcanBasicDriverTest, WriteHandsTheRecordOverByteExact) {
    ASSERT_EQ(driver_.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    CanMessage message;
    message.id = 0x1ABCDE0F;
    message.type = FrameType::Extended;
    message.length = 5;
    const uint8_t data[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0, 0, 0};
    // All eight bytes are copied although the length is 5, so bytes 11 to 13 of the record are
    // known zeros and can be compared below.
    std::memcpy(message.data, data, 8);

    ASSERT_EQ(driver_.CAN_Write(Pcan::FirstUsbChannel, message), Pcan::Ok);
    int writeCalls = 0;
    const Record written = standIn_.LastWritten(&writeCalls);
    EXPECT_EQ(writeCalls, 1);
    // 0x1ABCDE0F goes out low byte first as 0F DE BC 1A, then type 2 and length 5, with the data
    // starting at byte 6.
    const Record expected = {0x0F, 0xDE, 0xBC, 0x1A, 0x02, 0x05, 0x10, 0x20,
                             0x30, 0x40, 0x50, 0,    0,    0,    0,    0};
    // Bytes 14 and 15 are the record's padding: whatever the caller had there.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 14, written.begin()));
}

TEST_F(PcanBasicDriverTest, SendDelaySetUpPassesParameterBufferAndLength) {
    ASSERT_EQ(driver_.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    standIn_.SetFeatures(Pcan::FeatureDelayCapable);

    uint32_t features = 0;
    ASSERT_EQ(driver_.CAN_GetValue(Pcan::FirstUsbChannel, Pcan::ParamChannelFeatures, &features,
                                   sizeof features),
              Pcan::Ok);
    EXPECT_EQ(features, Pcan::FeatureDelayCapable);
    // Index 0 yields the arguments of the CAN_GetValue call just made, index 1 further down those
    // of the CAN_SetValue call.
    const auto get = standIn_.Value(0);
    EXPECT_EQ(get.channel, 0x51);
    EXPECT_EQ(get.parameter, 0x16);
    EXPECT_EQ(get.length, 4u);

    uint32_t delay = 200;
    ASSERT_EQ(driver_.CAN_SetValue(Pcan::FirstUsbChannel, Pcan::ParamInterframeDelay, &delay,
                                   sizeof delay),
              Pcan::Ok);
    const auto set = standIn_.Value(1);
    EXPECT_EQ(set.channel, 0x51);
    EXPECT_EQ(set.parameter, 0x21);
    EXPECT_EQ(set.length, 4u);
    // The library reads the delay through the pointer it was given, so 200 here shows that the
    // caller's buffer arrived along with the right length.
    EXPECT_EQ(set.value, 200u);
}

TEST_F(PcanBasicDriverTest, GetStatusPassesHardwareGoneThrough) {
    ASSERT_EQ(driver_.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    EXPECT_EQ(driver_.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);
    standIn_.SetStatusAnswer(Pcan::HardwareGone);
    // The changed answer shows without a new initialize, so the driver cannot be repeating an
    // earlier status.
    EXPECT_EQ(driver_.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::HardwareGone);
    // Closing still has to reach the library after the hardware is gone; the counter below proves
    // that the call was forwarded.
    EXPECT_EQ(driver_.CAN_Uninitialize(Pcan::FirstUsbChannel), Pcan::Ok);
    EXPECT_EQ(standIn_.UninitializeCalls(), 1);
}

// Every call on a driver without a usable library fails and leaves the caller's data alone.
void ExpectEveryCallFails(PcanBasicDriver& driver) {
    // Initialize comes first so that the load state and error text below are those of a finished
    // load attempt.
    EXPECT_NE(driver.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    EXPECT_FALSE(driver.IsLoaded());
    EXPECT_FALSE(driver.LoadError().isEmpty());
    EXPECT_EQ(driver.FailureReason(), driver.LoadError());
    EXPECT_NE(driver.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);
    // HardwareGone would report the loss of an adapter that had been open, so a library that was
    // never usable must give a different error.
    EXPECT_NE(driver.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::HardwareGone);
    CanMessage message;
    // 0x77 here and 0x5A5A5A5A below are markers: a failing call that wrote to its output would
    // change them.
    message.id = 0x77;
    EXPECT_NE(driver.CAN_Read(Pcan::FirstUsbChannel, message), Pcan::Ok);
    EXPECT_EQ(message.id, 0x77u);
    EXPECT_NE(driver.CAN_Write(Pcan::FirstUsbChannel, message), Pcan::Ok);
    uint32_t value = 0x5A5A5A5A;
    EXPECT_NE(driver.CAN_GetValue(Pcan::FirstUsbChannel, Pcan::ParamChannelFeatures, &value, 4),
              Pcan::Ok);
    EXPECT_EQ(value, 0x5A5A5A5Au);
    EXPECT_NE(driver.CAN_SetValue(Pcan::FirstUsbChannel, Pcan::ParamInterframeDelay, &value, 4),
              Pcan::Ok);
    EXPECT_NE(driver.CAN_Uninitialize(Pcan::FirstUsbChannel), Pcan::Ok);
}

TEST(PcanBasicDriverWithoutLibrary, MissingFileAnswersEveryCallWithAnError) {
    QTemporaryDir dir;
    // The fresh folder is empty, so the load must fail. The message names file and folder apart:
    // for a folder /tmp/x it ends in "libpcanbasic.so nicht gefunden in /tmp/x".
    PcanBasicDriver driver(dir.filePath(QStringLiteral("libpcanbasic.so")));
    ExpectEveryCallFails(driver);
    EXPECT_EQ(
        driver.LoadError(),
        QStringLiteral("PCAN-Basic-Bibliothek nicht verfügbar: libpcanbasic.so nicht gefunden "
                       "in ") +
            QDir::toNativeSeparators(dir.path()));
}

#ifdef Q_OS_WIN
// No PCANBasic.dll beside this program nor in the system folder: the message says where the
// tool looked, under both names.
TEST(PcanBasicDriverWithoutLibrary, SearchNamesBothFilesAndBothFolders) {
    PcanBasicDriver driver;
    ExpectEveryCallFails(driver);
    const QString prefix = QStringLiteral(
        "PCAN-Basic-Bibliothek nicht verfügbar: PCANBasic.dll, PCANBASIC64.dll nicht gefunden in ");
    // The program's own folder must be named first; the comma after it shows that another folder
    // follows.
    const QString beside = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(driver.LoadError().startsWith(prefix + beside + QStringLiteral(", ")))
        << driver.LoadError().toStdString();
    EXPECT_TRUE(driver.LoadError().endsWith(QStringLiteral("\\system32"), Qt::CaseInsensitive))
        << driver.LoadError().toStdString();
}
#endif

// A library is taken whole or not at all: the helper expects failure from the other calls too, and
// the error must name the entry point that could not be found.
TEST(PcanBasicDriverWithoutLibrary, LibraryLackingAnEntryPointIsNotUsed) {
    PcanBasicDriver driver(QStringLiteral(PCAN_PARTIAL_PATH));
    ExpectEveryCallFails(driver);
    EXPECT_TRUE(driver.LoadError().contains(QStringLiteral("CAN_SetValue")))
        << driver.LoadError().toStdString();
}

TEST(PcanBasicDriverWithoutLibrary, LibraryInstalledWhileRunningIsUsedByTheNextInitialize) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QFileInfo(QStringLiteral(PCAN_STANDIN_PATH)).fileName());
    PcanBasicDriver driver(path);
    ASSERT_NE(driver.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);

    ASSERT_TRUE(QFile::copy(QStringLiteral(PCAN_STANDIN_PATH), path));
    // Has to stand between the copy and the initialize: earlier there is no file to load, later
    // its reset would come after the call that is counted below.
    StandIn installed(path);
    EXPECT_EQ(driver.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
    EXPECT_EQ(installed.Initialize().calls, 1);
    // A successful load must also clear the error left by the first attempt.
    EXPECT_TRUE(driver.LoadError().isEmpty());
}

}  // namespace
}  // namespace kv4100
