/*
 * Pins down the CSV exports of daily values and castrations: the quoting of single cells, the
 * title line, the header and the rows. The fixtures feed frames to a real log and hand the
 * resulting records to the builders, which return lines without line ends; FileBytes turns these
 * into the bytes to compare. The locale reaches only the decimal sign, so dates and times read the
 * same in both languages. Service mode adds five gas sensor columns to the castration rows.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "records/CastrationLog.h"
#include "records/CsvExport.h"
#include "records/DailyLog.h"

namespace kv4100 {
namespace {

using test::CastrationFields;
using test::FramesOf;
using test::LogHarness;
using test::MakeCastrationBody;
using test::MakeDailyBody;

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
// Handed to the builders as the day of export, so the title line does not depend on when the tests
// run.
const QDate Today(2024, 3, 7);

// The file as it lands on disk: UTF-8 without byte-order mark, every line ended by CR LF.
QByteArray FileBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8() + "\r\n";
    }
    return bytes;
}

TEST(CsvFieldTest, QuotesOnlyWhatASpreadsheetWouldSplit) {
    // The separator is the semicolon, so a decimal comma needs no quotes. Blanks, tabs and quote
    // marks do, and an inner quote mark is doubled.
    const std::pair<QString, QString> cases[] = {
        {"12,5", "12,5"},
        {"Links", "Links"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"a b", "\"a b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"Geräte", "Geräte"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(CsvField(text), field) << text.toStdString();
    }
}

// A text from a person or another program never starts a cell a spreadsheet takes for a formula.
TEST(CsvFieldTest, TextFieldsStartNoFormula) {
    // A leading =, +, -, @, tab or carriage return gets an apostrophe before it and the cell is
    // quoted, even where nothing else calls for quotes, as in -Ferkel. In a=1 the sign is not
    // first, so the text stays as it is.
    const std::pair<QString, QString> cases[] = {
        {"Hof Lindenau", "\"Hof Lindenau\""},
        {"Lindenau", "Lindenau"},
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+49 171", "\"'+49 171\""},
        {"-Ferkel", "\"'-Ferkel\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"a=1", "a=1"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(CsvTextField(text), field) << text.toStdString();
    }
}

class DailyCsvTest : public ::testing::Test {
  protected:
    LogHarness bus;
    // The newest record is number 2 and the piece counter stands at 1250. A day's count is the
    // next reading less its own: 1230 - 1200 = 30 for the first day, 1250 - 1230 = 20 for the
    // newest.
    test::FixedCounts counts{2, 1250};
    DailyLog log{bus.clock, bus, bus, counts, German};

    void SetUp() override {
        log.Start(2);
        for (const CanMessage& m : FramesOf(1, 1, MakeDailyBody(1, 0x24, 0x12, 0x23, 1200))) {
            log.HandleFrame(m);
        }
        for (const CanMessage& m : FramesOf(2, 1, MakeDailyBody(2, 0x25, 0x12, 0x23, 1230))) {
            log.HandleFrame(m);
        }
    }
};

TEST_F(DailyCsvTest, FileIsByteExact) {
    const QStringList lines = BuildDailyCsv(bus.daily->records, Today, "4711", German);
    EXPECT_EQ(
        FileBytes(lines),
        QByteArray("Aufzeichnung von Tageswerte: 07.03.2024 Ger\xC3\xA4te Seriennummer: 4711\r\n"
                   "Nummer;Datum;ZStand;Anzahl\r\n"
                   "1;24.12.23;1200;30\r\n"
                   "2;25.12.23;1230;20\r\n"));
}

// A serial number is digits; one that came from elsewhere keeps the title line one cell that is
// no formula, where it would otherwise split the line into a formula cell.
TEST_F(DailyCsvTest, TitleLineStaysOneCellWhateverTheSerialHolds) {
    // The quotes wrap the whole title, so the semicolon in the serial no longer separates cells.
    // No apostrophe is needed because the cell begins with "Aufzeichnung".
    const QStringList lines = BuildDailyCsv(bus.daily->records, Today,
                                            "1;=HYPERLINK(\"http://x\",\"Open report\")", German);
    EXPECT_EQ(lines.at(0),
              "\"Aufzeichnung von Tageswerte: 07.03.2024 Geräte Seriennummer: "
              "1;=HYPERLINK(\"\"http://x\"\",\"\"Open report\"\")\"");
    EXPECT_EQ(BuildCastrationCsv({}, Today, "4711\n=1", false, German).at(0),
              "\"Aufzeichnung von Kastrationen: 07.03.2024 Geräte Seriennummer: 4711\n=1\"");
}

TEST_F(DailyCsvTest, SerialNotYetReadLeavesTheTitleOpen) {
    const QStringList lines = BuildDailyCsv(bus.daily->records, Today, QString(), English);
    EXPECT_EQ(lines.at(0), "Aufzeichnung von Tageswerte: 07.03.2024 Geräte Seriennummer: ");
    EXPECT_EQ(lines.at(2), "1;24.12.23;1200;30");
}

}  // namespace
}  // namespace kv4100

// Stands outside kv4100 because GoogleTest finds it by argument-dependent lookup, which searches
// the namespace QLocale belongs to and not the one the tests are in.
void PrintTo(const QLocale& locale, std::ostream* os) {
    *os << locale.name().toStdString();
}

namespace kv4100 {
namespace {

class CastrationCsvTest : public ::testing::TestWithParam<QLocale> {
  protected:
    LogHarness bus;
    CastrationLog log{bus.clock, bus, bus, GetParam()};

    void SetUp() override {
        log.Start();
        CastrationFields second;
        second.nummer = 43;
        second.kanalByte = 0;
        second.hours = 0x07;
        second.minutes = 0x05;
        second.seconds = 0x00;
        for (const auto& body : {MakeCastrationBody(), MakeCastrationBody(second)}) {
            // The first byte tells the two bodies apart: 42 goes to position 5 and 43 to position
            // 6, where the tests read them back.
            const uint16_t position = body[0] == 42 ? 5 : 6;
            for (const CanMessage& m : FramesOf(position, 5, body)) {
                log.HandleFrame(m);
            }
        }
    }
    // Inside the fixture and its tests this hides the constant of the same name; the instantiation
    // below stands outside the class and means the constant.
    bool German() const { return GetParam().language() == QLocale::German; }
};

TEST_P(CastrationCsvTest, SixColumnsOutsideServiceMode) {
    const QStringList lines =
        BuildCastrationCsv({log.Record(5), log.Record(6)}, Today, "4711", false, GetParam());
    const QByteArray expected = German()
                                    ? QByteArray(
                                          "Aufzeichnung von Kastrationen: 07.03.2024 Ger\xC3\xA4te "
                                          "Seriennummer: 4711\r\n"
                                          "Nummer;Datum;Uhrzeit;Begasung;Eingelegt;Kanal\r\n"
                                          "42;07.03.24;13:45:59;12,5;466,0;Rechts\r\n"
                                          "43;07.03.24;07:05:00;12,5;466,0;??\r\n")
                                    : QByteArray(
                                          "Aufzeichnung von Kastrationen: 07.03.2024 Ger\xC3\xA4te "
                                          "Seriennummer: 4711\r\n"
                                          "Nummer;Datum;Uhrzeit;Begasung;Eingelegt;Kanal\r\n"
                                          "42;07.03.24;13:45:59;12.5;466.0;Rechts\r\n"
                                          "43;07.03.24;07:05:00;12.5;466.0;??\r\n");
    EXPECT_EQ(FileBytes(lines), expected);
}

TEST_P(CastrationCsvTest, ElevenColumnsInServiceMode) {
    const QStringList lines =
        BuildCastrationCsv({log.Record(5)}, Today, QString(), true, GetParam());
    // Title, header and one record; with fewer lines the indexing below would run past the end of
    // the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("Seriennummer: "));
    EXPECT_EQ(lines[1],
              "Nummer;Datum;Uhrzeit;Begasung;Eingelegt;Kanal;Gas_Sensor_mV;Gas_VRef_mV;"
              "Gas_IHeiz_mA;Gas_SensorID;Gas_StatusByte");
    EXPECT_EQ(lines[2], German() ? "42;07.03.24;13:45:59;12,5;466,0;Rechts;812;2500;123,4;7;67"
                                 : "42;07.03.24;13:45:59;12.5;466.0;Rechts;812;2500;123.4;7;67");
}

// The test name comes from the position in the list, so reordering the locales without changing
// the lambda would mislabel them.
INSTANTIATE_TEST_SUITE_P(Locales, CastrationCsvTest, ::testing::Values(German, English),
                         [](const auto& info) { return info.index == 0 ? "German" : "English"; });

}  // namespace
}  // namespace kv4100
