// Which values a write stops at before it reaches the device, what it says about them, and the
// three places that stop there: the transfer's write, its observer and the file import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "NoParamView.h"
#include "params/ParDefs.h"
#include "params/ParamCodec.h"
#include "params/ParamFile.h"
#include "params/ParamTransfer.h"
#include "params/Plausibility.h"

namespace kv4100 {
namespace {

using testing::ElementsAre;

// One row: a parameter number, a text and the verdict on the value it parses to. The check itself
// sees only the raw integer, so "100,1" for parameter 8 reaches it as 1001, in tenths of a degree.
struct Case {
    int index;
    const char* entered;  // as typed into the edit dialog, German decimal comma
    bool plausible;
};

TEST(Plausibility, ValuesByUnit) {
    // The rows sit on both sides of a limit: parameter 8 takes 100,0 and -40 but not 100,1 or
    // -40,1. For the date, 29.02.24 passes and 29.02.23 fails because only 2024 is a leap year,
    // and 00.00.00 passes although it is no calendar day.
    const Case cases[] = {
        {8, "100,0", true},      {8, "100,1", false},     {8, "-40", true},
        {8, "-40,1", false},     {8, "999", false},       {25, "0", true},
        {25, "-1", false},       {28, "-5", false},       {13, "100", true},
        {13, "101", false},      {14, "-1", false},       {10, "0", true},
        {10, "-0,1", false},     {19, "-1", false},       {15, "-2", false},
        {9, "-500", true},       {31, "-3", true},        {23, "FFFFFFFF", true},
        {24, "31.12.24", true},  {24, "00.00.00", true},  {24, "29.02.24", true},
        {24, "29.02.23", false}, {24, "01.13.24", false}, {24, "32.01.24", false},
        {22, "23:59:59", true},  {22, "00:00:00", true},  {22, "24:00:00", false},
        {22, "23:60:00", false}, {22, "123:00", false},
    };
    const QLocale german(QLocale::German);
    for (const Case& c : cases) {
        const auto raw = ParseEnteredParamText(c.index, QString::fromUtf8(c.entered), german);
        // Even the rows to be refused must parse: 29.02.23 and 24:00:00 are values to the parser,
        // and IsPlausible is what turns them down. ASSERT also ends the test before an empty
        // optional is dereferenced.
        ASSERT_TRUE(raw) << c.index << " " << c.entered;
        EXPECT_EQ(IsPlausible(c.index, *raw), c.plausible) << c.index << " " << c.entered;
    }
}

TEST(Plausibility, MessageNamesParameterValueUnitAndRange) {
    const QLocale german(QLocale::German);
    EXPECT_EQ(ImplausibleValueMessage(8, 9990, german),
              QStringLiteral("Parameter 8 „Sollwert Temperatur für Heizung“: 999,0 °C ist nicht "
                             "plausibel (üblich: -40 bis 100 °C)."));
    EXPECT_EQ(ImplausibleValueMessage(25, -1, german),
              QStringLiteral("Parameter 25 „Service Zählerstand“: -1 ist nicht plausibel "
                             "(üblich: nicht negativ)."));
    // Dates are packed as two decimal digits per byte, year first: 0x240231 reads as 31.02.24, a
    // day February does not have.
    EXPECT_EQ(ImplausibleValueMessage(24, 0x240231, german),
              QStringLiteral("Parameter 24 „Service Datum“: 31.02.24 ist nicht plausibel "
                             "(üblich: ein Kalenderdatum oder 00.00.00)."));
    // The wording stays German under an English locale: "bis" is no part of what the locale
    // changes.
    EXPECT_EQ(PlausibleText(13, QLocale(QLocale::English)), QStringLiteral("0 bis 100 %"));
    EXPECT_EQ(PlausibleText(9, german), QString()) << "any value of mV";
}

// Stands in for the adapter link; keeps what is sent and what the observer heard.
class PlausibleWriteTest : public testing::Test, public DeviceLink, public ParamWriteObserver {
  protected:
    void SendFrame(const CanMessage& m) override { sent.push_back(m); }
    bool AdapterConnected() const override { return true; }
    bool MainBoardAlive() const override { return true; }
    void ParamWriteSent(int index, std::optional<int32_t> before, int32_t written) override {
        heard.push_back({index, before, written});
    }

    // The defaulted comparison lets a test check the whole list in one go. An empty before means
    // no reading was known, which is not the same as a reading of 0.
    struct Heard {
        int index;
        std::optional<int32_t> before;
        int32_t written;
        bool operator==(const Heard&) const = default;
    };

    void SetUp() override { transfer.SetWriteObserver(this); }

    FakeClock clock;
    NoParamView view;
    std::vector<CanMessage> sent;
    std::vector<Heard> heard;
    // Declared last because members are built in order: it takes clock and view, and the fixture
    // itself as the device link, so these exist before it and outlive it.
    ParamTransfer transfer{clock, *this, view, QLocale(QLocale::German)};
};

TEST_F(PlausibleWriteTest, ImplausibleValueGoesOutOnlyWhenToldToWrite) {
    // Without a third argument an implausible value is refused: no frame goes out, the observer
    // hears nothing and no parameter is left pending.
    EXPECT_EQ(transfer.WriteParamText(8, QStringLiteral("999")),
              ParamTransfer::WriteResult::Implausible);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(transfer.PendingParamIndex(), ParamTransfer::NoPending);
    // A text that is no value stays that, whatever the answer.
    EXPECT_EQ(transfer.WriteParamText(8, QStringLiteral("heiß"), Implausible::Write),
              ParamTransfer::WriteResult::NotAValue);

    EXPECT_EQ(transfer.WriteParamText(8, QStringLiteral("999"), Implausible::Write),
              ParamTransfer::WriteResult::Sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(heard, (std::vector<Heard>{{8, std::nullopt, 9990}})) << "nothing read before";
}

TEST_F(PlausibleWriteTest, ObserverHearsTheValueReadBeforeAndTheClockSet) {
    CanMessage reply;
    reply.id = Id::ParamReply;
    reply.length = 8;
    reply.data[0] = 0x20;  // 800: 80,0 °C
    reply.data[1] = 0x03;
    // The value stands low byte first, 0x20 + 0x03 * 256 = 800, and byte 4 names the parameter it
    // belongs to.
    reply.data[4] = 8;
    transfer.HandleParamReply(reply);
    ASSERT_EQ(transfer.WriteParamText(8, QStringLiteral("85")), ParamTransfer::WriteResult::Sent);
    transfer.RequestClockSet();
    transfer.SendClock();  // 7 March 2024, 09:05:30
    // One SendClock gives two reports, date before time, with two decimal digits per byte:
    // 0x240307 is 07.03.24. Their before is empty because only parameter 8 has been read.
    EXPECT_EQ(heard, (std::vector<Heard>{{8, 800, 850},
                                         {Param::ClockDate, std::nullopt, 0x240307},
                                         {Param::ClockTime, std::nullopt, 0x090530}}));
}

// The serial number is the machine's name in the archive: a new one goes out only when told to,
// by the edit and by a file alike; the one the machine has, and one not read yet, go out as any.
TEST_F(PlausibleWriteTest, NewSerialNumberGoesOutOnlyWhenToldToWrite) {
    EXPECT_EQ(transfer.WriteParamText(Param::SerialNumber, QStringLiteral("41008")),
              ParamTransfer::WriteResult::Sent)
        << "nothing read yet: nothing to compare with";
    CanMessage reply;
    reply.id = Id::ParamReply;
    reply.length = 8;
    reply.data[0] = 0x2F;  // 41007
    reply.data[1] = 0xA0;
    reply.data[4] = Param::SerialNumber;
    transfer.HandleParamReply(reply);
    sent.clear();
    heard.clear();

    EXPECT_EQ(transfer.WriteParamText(Param::SerialNumber, QStringLiteral("41008")),
              ParamTransfer::WriteResult::SerialNumberChange);
    EXPECT_TRUE(sent.empty());
    // Equal to the reading of 41007, so nothing would change and the write needs no consent.
    EXPECT_EQ(transfer.WriteParamText(Param::SerialNumber, QStringLiteral("41007")),
              ParamTransfer::WriteResult::Sent);
    ParamFileContent content;
    // A line holds its number in the file, the parameter and the text; 70000 differs from the
    // reading of 41007 and is held back just as the edit was.
    content.lines = {{3, Param::SerialNumber, QStringLiteral("70000")}};
    const ParamImport refused = ApplyParamImport(transfer, content, QStringLiteral("a.kv4100"));
    EXPECT_EQ(refused.notWrittenMessage,
              QStringLiteral("Nicht in das Gerät geschrieben aus a.kv4100:\n"
                             "Zeile 3, Parameter 31: „70000“ würde die Seriennummer des Geräts "
                             "ändern, seine Kennung im Archiv"));
    // The one entry is the rewrite of 41007; neither the refused edit nor the refused file line
    // reached the observer.
    EXPECT_EQ(heard.size(), 1u);

    EXPECT_EQ(
        transfer.WriteParamText(Param::SerialNumber, QStringLiteral("41008"), Implausible::Write),
        ParamTransfer::WriteResult::Sent);
    EXPECT_EQ(heard.back(), (Heard{Param::SerialNumber, 41007, 41008}));
    EXPECT_EQ(SerialNumberChangeMessage(41007, 41008),
              QStringLiteral("Die Seriennummer ist die Kennung des Geräts im Archiv: seine "
                             "Aufzeichnungen, Auslesungen und Einstellungen stehen dort unter "
                             "ihr. Wird sie von 41007 auf 41008 geändert, kommt alles, was von "
                             "nun an ausgelesen wird, unter 41008 ins Archiv, getrennt von dem, "
                             "was unter 41007 steht."));
}

TEST_F(PlausibleWriteTest, ImportListsImplausibleLinesBesideTheSkippedOnes) {
    ParamFileContent content;
    content.lines = {{1, 8, QStringLiteral("999,0")},
                     {2, 9, QStringLiteral("abc")},
                     {3, 25, QStringLiteral("-10")},
                     {4, 13, QStringLiteral("80")}};
    const ParamImport refused = ApplyParamImport(transfer, content, QStringLiteral("a.kv4100"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].index, 13);
    EXPECT_EQ(refused.notWrittenMessage,
              QStringLiteral("Nicht in das Gerät geschrieben aus a.kv4100:\n"
                             "Zeile 1, Parameter 8: „999,0“ ist nicht plausibel, üblich ist -40 "
                             "bis 100 °C\n"
                             "Zeile 2, Parameter 9: „abc“ ist ungültig, erwartet wird eine ganze "
                             "Zahl wie 42\n"
                             "Zeile 3, Parameter 25: „-10“ ist nicht plausibel, üblich ist nicht "
                             "negativ"));

    // The first run wrote parameter 13; without this it would stand a second time in the list
    // below, ahead of 8 and 25.
    heard.clear();
    const ParamImport forced =
        ApplyParamImport(transfer, content, QStringLiteral("a.kv4100"), Implausible::Write);
    std::vector<int> written;
    for (const Heard& h : heard) {
        written.push_back(h.index);
    }
    // Told to write, the import sends 8 and 25 as well, in file order. Parameter 9 stays out
    // because "abc" has no value that could be sent.
    EXPECT_THAT(written, ElementsAre(8, 25, 13));
    ASSERT_EQ(forced.notWritten.size(), 1u);
    EXPECT_EQ(forced.notWritten[0].index, 9);
}

}  // namespace
}  // namespace kv4100
