/*
 * Checks the checksum function and the two decoders that turn the raw bytes of a daily or a
 * castration record into fields. A table case supplies body bytes, which are copied into the
 * record's Body, decoded in place and compared with the expected fields. The bodies come from
 * builders that seal them with a matching checksum, so a rejection here comes from a field value
 * and not from a bad CRC. A rejected body shows as number -1, a null date and zeroed values. A
 * negative number follows another rule, so two separate tests fill the record beforehand and look
 * at what survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "RecordTestSupport.h"
#include "records/CastrationRecord.h"
#include "records/Crc8.h"
#include "records/DailyRecord.h"

namespace kv4100 {
namespace {

using test::CastrationFields;
using test::MakeCastrationBody;
using test::MakeDailyBody;

// The constants pin the CRC variant: another polynomial, start value or bit order would give other
// results. Zero length with a null pointer is valid input and gives 0x4A, not 0.
TEST(Crc8Test, MatchesTheDevicesCheckValues) {
    const std::string abc = "abc";
    const std::string digits = "123456789";
    EXPECT_EQ(Crc8(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()), 0x5E);
    EXPECT_EQ(Crc8(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xDD);
    EXPECT_EQ(Crc8(nullptr, 0), 0x4A);
}

// One row of the daily table: the sealed body and the three fields expected after decoding. The
// name becomes part of the test name, so it may hold just letters and digits.
struct DailyCase {
    const char* name;
    test::DailyBody body;
    int32_t nummer;
    QDate datum;
    int32_t zstand;
};
// Test names carry the case; a byte dump of it would only lengthen every listing.
void PrintTo(const DailyCase& c, std::ostream* os) {
    *os << c.name;
}

class DailyDecoderTest : public ::testing::TestWithParam<DailyCase> {};

// Runs once per row on a fresh record.
TEST_P(DailyDecoderTest, DecodesOrMarksInvalid) {
    const DailyCase& c = GetParam();
    DailyRecord r;
    std::copy(c.body.begin(), c.body.end(), r.Body);
    // Arbitrary marker values: if the decoder wrote to either field, even a zero, the last two
    // checks would notice.
    r.ZStandNext = 77;
    r.Anzahl = 88;
    DecodeAufzBody(r);
    EXPECT_EQ(r.Nummer, c.nummer);
    EXPECT_EQ(r.Datum, c.datum);
    EXPECT_EQ(r.ZStand, c.zstand);
    EXPECT_EQ(r.ZStandNext, 77) << "the decoder leaves the counts to the completion";
    EXPECT_EQ(r.Anzahl, 88);
}

// Date bytes are packed BCD, so 0x24, 0x12, 0x23 reads as 24.12.2023 and year byte 0x00 as 2000.
// 0xA1 fails on its high digit and 0x1A on its low one. 29.02. passes with year 0x24 and fails
// with 0x23, so the calendar is checked and not just the digits.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DailyDecoderTest,
    ::testing::Values(
        DailyCase{"Valid", MakeDailyBody(17, 0x24, 0x12, 0x23, 123456), 17, QDate(2023, 12, 24),
                  123456},
        DailyCase{"YearByteZeroIsTheYear2000", MakeDailyBody(1, 0x01, 0x01, 0x00, 5), 1,
                  QDate(2000, 1, 1), 5},
        DailyCase{"LeapDay", MakeDailyBody(2, 0x29, 0x02, 0x24, 9), 2, QDate(2024, 2, 29), 9},
        DailyCase{"NotADigitByte", MakeDailyBody(3, 0xA1, 0x01, 0x24, 9), -1, QDate(), 0},
        DailyCase{"NumberTooLarge", MakeDailyBody(0x40000000, 0x01, 0x01, 0x24, 9), -1, QDate(), 0},
        DailyCase{"MonthThirteen", MakeDailyBody(4, 0x01, 0x13, 0x24, 9), -1, QDate(), 0},
        DailyCase{"ThirtyFirstOfApril", MakeDailyBody(5, 0x31, 0x04, 0x24, 9), -1, QDate(), 0},
        DailyCase{"NotLeapYear", MakeDailyBody(5, 0x29, 0x02, 0x23, 9), -1, QDate(), 0},
        DailyCase{"DayZero", MakeDailyBody(6, 0x00, 0x01, 0x24, 9), -1, QDate(), 0},
        DailyCase{"LowDigitAboveNine", MakeDailyBody(7, 0x1A, 0x01, 0x24, 9), -1, QDate(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With number -5 the decoder stores the number and stops there. The body holds a valid date and
// counter, yet 01.05.2022 and 99 stay, which shows that they were skipped rather than rejected.
TEST(DailyDecoderTest, NegativeNumberKeepsEarlierDateAndCounter) {
    DailyRecord r;
    r.Datum = QDate(2022, 5, 1);
    r.ZStand = 99;
    const auto body = MakeDailyBody(-5, 0x24, 0x12, 0x23, 123456);
    std::copy(body.begin(), body.end(), r.Body);
    DecodeAufzBody(r);
    EXPECT_EQ(r.Nummer, -5);
    EXPECT_EQ(r.Datum, QDate(2022, 5, 1));
    EXPECT_EQ(r.ZStand, 99);
}

// One row of the castration table. Durations are expected in the raw unit of the body, tenths of a
// second, so 125 stands for 12.5 s.
struct CastrationCase {
    const char* name;
    CastrationFields fields;
    int32_t nummer;
    QDateTime datumZeit;
    int32_t dauerBegas, dauerEingelegt, kanal;
};
// Test names carry the case; a byte dump of it would only lengthen every listing.
void PrintTo(const CastrationCase& c, std::ostream* os) {
    *os << c.name;
}

// Starts from the valid default fields and lets the row change what it is about, so a rejection
// can be traced to that change. The parameter is a plain function pointer, so a lambda passed here
// must not capture anything.
CastrationFields With(void (*change)(CastrationFields&)) {
    CastrationFields f;
    change(f);
    return f;
}

// Expected times are fixed to UTC. QDateTime compares points in time, so a decoder that used local
// time would fail on a machine in another zone.
QDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

class CastrationDecoderTest : public ::testing::TestWithParam<CastrationCase> {};

// The channel is the low two bits of its byte: 0xFF gives 3 and 0xFC gives 0. Durations of 65535
// must come out positive, so they may not pass through a signed 16-bit value. Unlike in the daily
// table, year byte 0 is rejected here.
TEST_P(CastrationDecoderTest, DecodesOrMarksInvalid) {
    const CastrationCase& c = GetParam();
    CastrationRecord r;
    const auto body = MakeCastrationBody(c.fields);
    std::copy(body.begin(), body.end(), r.Body);
    DecodeAufzKBody(r);
    EXPECT_EQ(r.Nummer, c.nummer);
    EXPECT_EQ(r.DatumZeit, c.datumZeit);
    EXPECT_EQ(r.DauerBegas, c.dauerBegas);
    EXPECT_EQ(r.DauerEingelegt, c.dauerEingelegt);
    EXPECT_EQ(r.Kanal, c.kanal);
}

// The default fields: record 42 of 07.03.2024 13:45:59, 12.5 s gassing, 466.0 s inserted
// (low and high byte sit apart in the body), channel byte 2.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CastrationDecoderTest,
    ::testing::Values(
        CastrationCase{"Valid", {}, 42, Utc(2024, 3, 7, 13, 45, 59), 125, 4660, 2},
        CastrationCase{"ChannelFromLowTwoBits", With([](auto& f) { f.kanalByte = 0xFF; }), 42,
                       Utc(2024, 3, 7, 13, 45, 59), 125, 4660, 3},
        CastrationCase{"ChannelZero", With([](auto& f) { f.kanalByte = 0xFC; }), 42,
                       Utc(2024, 3, 7, 13, 45, 59), 125, 4660, 0},
        CastrationCase{"Midnight", With([](auto& f) { f.hours = f.minutes = f.seconds = 0; }), 42,
                       Utc(2024, 3, 7, 0, 0, 0), 125, 4660, 2},
        CastrationCase{"LongestDurations",
                       With([](auto& f) { f.dauerBegas = f.dauerEingelegt = 65535; }), 42,
                       Utc(2024, 3, 7, 13, 45, 59), 65535, 65535, 2},
        CastrationCase{"YearByteZero", With([](auto& f) { f.year = 0; }), -1, QDateTime(), 0, 0, 0},
        CastrationCase{"DayByteZero", With([](auto& f) { f.day = 0; }), -1, QDateTime(), 0, 0, 0},
        CastrationCase{"DateByteNotADigit", With([](auto& f) { f.month = 0xA0; }), -1, QDateTime(),
                       0, 0, 0},
        CastrationCase{"TimeByteNotADigit", With([](auto& f) { f.hours = 0xA0; }), -1, QDateTime(),
                       0, 0, 0},
        CastrationCase{"NumberTooLarge", With([](auto& f) { f.nummer = 0x40000001; }), -1,
                       QDateTime(), 0, 0, 0},
        CastrationCase{"MonthThirteen", With([](auto& f) { f.month = 0x13; }), -1, QDateTime(), 0,
                       0, 0},
        CastrationCase{"ThirtyFirstOfApril", With([](auto& f) {
                           // The default month is March, which has a 31st, so the month has to
                           // change together with the day.
                           f.day = 0x31;
                           f.month = 0x04;
                       }),
                       -1, QDateTime(), 0, 0, 0},
        CastrationCase{"Hour24", With([](auto& f) { f.hours = 0x24; }), -1, QDateTime(), 0, 0, 0},
        CastrationCase{"Minute60", With([](auto& f) { f.minutes = 0x60; }), -1, QDateTime(), 0, 0,
                       0},
        CastrationCase{"SecondsDigitAboveNine", With([](auto& f) { f.seconds = 0x3B; }), -1,
                       QDateTime(), 0, 0, 0},
        CastrationCase{"NegativeNumberWithoutEarlierDate", With([](auto& f) { f.nummer = -3; }), -1,
                       QDateTime(), 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the table's last row: the same number -3 gives -1 on a fresh record but is kept
// when the record already holds a date such as 01.06.2021. The earlier date and duration then
// stay, although the body carries others.
TEST(CastrationDecoderTest, NegativeNumberKeepsAnEarlierDateFromThisCentury) {
    CastrationRecord r;
    r.DatumZeit = Utc(2021, 6, 1, 8, 0, 0);
    r.DauerBegas = 11;
    const auto body = MakeCastrationBody(With([](auto& f) { f.nummer = -3; }));
    std::copy(body.begin(), body.end(), r.Body);
    DecodeAufzKBody(r);
    EXPECT_EQ(r.Nummer, -3);
    EXPECT_EQ(r.DatumZeit, Utc(2021, 6, 1, 8, 0, 0));
    EXPECT_EQ(r.DauerBegas, 11);
}

}  // namespace
}  // namespace kv4100
