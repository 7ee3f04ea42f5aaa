/*
 * Checks how a stored castration record is put into words: the line in the list, the detail
 * fields, the channel name and the gas sensor's faults. The parameterised test builds a body from
 * fields, cuts it into frames, feeds them to a started log and reads record 30 back as text. The
 * locale changes the list line and the decimal sign, while the date in the details keeps one
 * pattern. The other tests need no log and call the text functions directly.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/RegionalFormats.h"
#include "records/CastrationLog.h"
#include "records/CastrationTexts.h"

namespace kv4100 {
namespace {

using test::CastrationFields;
using test::FramesOf;
using test::LogHarness;
using test::MakeCastrationBody;

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

struct CastrationTextCase {
    const char* name;
    QLocale locale;
    CastrationFields fields;
    QString line;
    QString datum;
    QString kanal;
};
// Test names carry the case; a byte dump of it would only lengthen every listing.
void PrintTo(const CastrationTextCase& c, std::ostream* os) {
    *os << c.name;
}

// Channel byte 1 is the left side. With all three time fields zero the list line leaves the time
// out, while the details still show 00:00:00.
CastrationFields Midnight() {
    CastrationFields f;
    f.hours = f.minutes = f.seconds = 0;
    f.kanalByte = 1;
    return f;
}
CastrationFields ChannelZero() {
    CastrationFields f;
    f.kanalByte = 0;
    f.dauerBegas = 3;
    return f;
}

class CastrationTextTest : public ::testing::TestWithParam<CastrationTextCase> {};

TEST_P(CastrationTextTest, ListLineAndDetails) {
    const CastrationTextCase& c = GetParam();
    LogHarness bus;
    CastrationLog log(bus.clock, bus, bus, c.locale);
    log.Start();
    for (const CanMessage& m : FramesOf(30, 5, MakeCastrationBody(c.fields))) {
        log.HandleFrame(m);
    }
    const RegionalFormats formats(c.locale);
    EXPECT_EQ(CastrationListLine(log.Record(30), formats), c.line);

    const auto detail = log.DetailTexts(30);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->nummer, "42");
    EXPECT_EQ(detail->datum, c.datum);
    EXPECT_EQ(detail->kanal, c.kanal);
    const bool comma = c.locale.language() == QLocale::German;
    EXPECT_EQ(detail->dauerEingelegt, comma ? "466,0" : "466.0");
    EXPECT_EQ(detail->gasSensor, "812");
    EXPECT_EQ(detail->gasVRef, "2500");
    EXPECT_EQ(detail->gasStrom, comma ? "123,4" : "123.4");
    EXPECT_EQ(detail->gasLamps[1], Colour::Lime);
    EXPECT_EQ(detail->gasLamps[7], Colour::White);
    EXPECT_FALSE(log.DetailTexts(4000));
}

INSTANTIATE_TEST_SUITE_P(
    Records, CastrationTextTest,
    ::testing::Values(
        CastrationTextCase{
            "German", German, {}, "42 07.03.24 13:45:59 CHR 12,5", "13:45:59 07.03.24", "Rechts"},
        CastrationTextCase{
            "English", English, {}, "42 3/7/24 1:45:59 PM CHR 12.5", "13:45:59 07.03.24", "Rechts"},
        CastrationTextCase{"GermanMidnight", German, Midnight(), "42 07.03.24 CHL 12,5",
                           "00:00:00 07.03.24", "Links"},
        CastrationTextCase{"EnglishMidnight", English, Midnight(), "42 3/7/24 CHL 12.5",
                           "00:00:00 07.03.24", "Links"},
        CastrationTextCase{"ChannelZero", German, ChannelZero(), "42 07.03.24 13:45:59 CH? 0,3",
                           "13:45:59 07.03.24", "??"}),
    [](const auto& info) { return std::string(info.param.name); });

// The gas sensor's state at a castration in words: what is amiss, by the captions of its lamps.
TEST(CastrationTextTest, GasSensorWarningsAndErrorsInWords) {
    // The rows build on 0x03, which by itself brings none of the error texts: 0x0B adds bit 3 and
    // yields one error, 0x3F adds bits 2 to 5 and yields four, in a fixed order.
    const struct {
        uint8_t status;
        QStringList faults;
    } cases[] = {
        {0x83, {}},  // on, in order, filter in
        {0x43, {"Aufwärmphase aktiv"}},
        {0x00, {"Sensor aus", "Sensor nicht IO"}},
        {0x3F,
         {"Fehler Strom", "Fehler Messwertdifferenz", "Fehler Analogeingang U-Ref",
          "Fehler Analogeingang U-Sensor"}},
        {0x0B, {"Fehler Messwertdifferenz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        CastrationFields f;
        f.gasStatus = c.status;
        CastrationRecord record;
        const auto body = MakeCastrationBody(f);
        // Only the body is filled, so the fault texts have to come from the status byte in it and
        // not from anything a log adds.
        std::copy(body.begin(), body.end(), record.Body);
        EXPECT_EQ(GasSensorFaults(record), c.faults);
    }
}

TEST(CastrationTextTest, MiddleChannel) {
    EXPECT_EQ(KanalName(3), "Mitte");
    EXPECT_EQ(KanalName(4), "??");
}

}  // namespace
}  // namespace kv4100
