/*
 * Checks how time formats and tenths come out, with each locale named outright so that the
 * machine's own settings are not what is tested.
 */
#include <gtest/gtest.h>

#include "core/RegionalFormats.h"

namespace kv4100 {
namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

TEST(RegionalFormatsTest, LongTimeLosesItsZoneAndGivesTheSeparator) {
    struct Case {
        QString format, withoutZone, separator;
    };
    // The zone may stand first or last, as one t or four; the blank beside it goes too, while the
    // t in the quoted 'at' stays.
    for (const Case& c :
         {Case{"HH:mm:ss t", "HH:mm:ss", ":"}, Case{"h:mm:ss AP tttt", "h:mm:ss AP", ":"},
          Case{"t HH.mm.ss", "HH.mm.ss", "."}, Case{"HH:mm:ss 'at' t", "HH:mm:ss 'at'", ":"}}) {
        EXPECT_EQ(WithoutTimeZone(c.format), c.withoutZone) << c.format.toStdString();
        EXPECT_EQ(TimeSeparatorOf(c.withoutZone), c.separator) << c.format.toStdString();
    }
    // Finnish separates with dots, and single digits are padded to two.
    EXPECT_EQ(
        RegionalFormats(QLocale(QLocale::Finnish, QLocale::Finland)).FixedTime(QTime(7, 5, 9)),
        "07.05.09");
}

TEST(RegionalFormatsTest, TenthsHaveOneDecimalAndNoGrouping) {
    const RegionalFormats german(German);
    const RegionalFormats english(English);
    EXPECT_EQ(german.Tenths(125), "12,5");
    // Grouping would show here as 6.553,5.
    EXPECT_EQ(german.Tenths(65535), "6553,5");
    EXPECT_EQ(german.Tenths(0), "0,0");
    EXPECT_EQ(german.Tenths(7), "0,7");
    EXPECT_EQ(english.Tenths(65535), "6553.5");
    EXPECT_EQ(english.Tenths(-15), "-1.5");
}

}  // namespace
}  // namespace kv4100
