/*
 * Checks the way between a parameter's raw 32-bit value and its text, in both directions, with a
 * decimal point and a decimal comma. The row's type and scale in the parameter table decide the
 * form. There are two readers: ParseParamText takes any text for yes/no and loose digit groups for
 * dates, while ParseEnteredParamText, for typed input, demands a value of the type. After the
 * tables of single cases, a sweep sends raw values through format and parse and expects them back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "params/ParDefs.h"
#include "params/ParamCodec.h"

namespace kv4100 {
namespace {

// Rows of the table with each type: 9 integer, 23 hex, 20 yes/no, 24 date, 22 time,
// 8 tenths (type 11, scale 0.1), 19 whole seconds shown with one decimal place.
constexpr int IntegerRow = 9;
constexpr int HexRow = 23;
constexpr int YesNoRow = 20;
constexpr int DateRow = 24;
constexpr int TimeRow = 22;
constexpr int TenthsRow = 8;
constexpr int WholeWithDecimalRow = 19;

// Named locales, so the results do not depend on the settings of the computer running the tests.
const QLocale Dot{QLocale::English, QLocale::UnitedStates};
const QLocale Comma{QLocale::German, QLocale::Germany};

// The formatter takes the raw value and the scaled one: for row 8, raw 123 goes along with 123 *
// 0.1 = 12.3.
std::optional<QString> Format(int index, int32_t raw, const QLocale& locale = Dot) {
    return FormatParamValue(index, raw, raw * ParDefs()[index].Scale, locale);
}

struct FormatCase {
    int index;
    int32_t raw;
    const char* dotText;
    const char* commaText;
};

TEST(ParamCodec, FormatsEachTypeInBothRegions) {
    // Dates hold year, month and day as pairs of hex digits, so 0x231205 is 05.12.23. The pairs
    // are not checked: 0x0A0101 shows its year as 0A. A negative hex value shows its two's
    // complement, and yes/no takes anything but 0 as Ja.
    const FormatCase cases[] = {
        {IntegerRow, -1, "-1", "-1"},
        {IntegerRow, 15302, "15302", "15302"},
        {IntegerRow, INT32_MIN, "-2147483648", "-2147483648"},
        {HexRow, 6699, "0x00001A2B", "0x00001A2B"},
        {HexRow, -1, "0xFFFFFFFF", "0xFFFFFFFF"},
        {YesNoRow, 0, "Nein", "Nein"},
        {YesNoRow, 1, "Ja", "Ja"},
        {YesNoRow, -3, "Ja", "Ja"},
        {DateRow, 0x231205, "05.12.23", "05.12.23"},
        {DateRow, 0x0A0101, "01.01.0A", "01.01.0A"},
        {DateRow, 0, "00.00.00", "00.00.00"},
        {DateRow, 0x20240101, "01.24.20", "01.24.20"},  // pairs taken from the front
        {TimeRow, 0x143007, "14:30:07", "14:30:07"},
        {TenthsRow, 123, "12.3", "12,3"},
        {TenthsRow, -5, "-0.5", "-0,5"},
        {TenthsRow, 0, "0.0", "0,0"},
        {TenthsRow, 300, "30.0", "30,0"},
        {TenthsRow, 1234567, "123456.7", "123456,7"},  // no thousands separator
        {WholeWithDecimalRow, 30, "30.0", "30,0"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " raw " << c.raw);
        EXPECT_EQ(Format(c.index, c.raw, Dot), QString::fromUtf8(c.dotText));
        EXPECT_EQ(Format(c.index, c.raw, Comma), QString::fromUtf8(c.commaText));
    }
}

TEST(ParamCodec, OnlyTheGivenLocaleDecidesTheDecimalMark) {
    // The default locale belongs to the whole process, so the one found is kept and put back for
    // the tests that follow.
    const QLocale before;
    QLocale::setDefault(Comma);
    EXPECT_EQ(Format(TenthsRow, 123, Dot), QStringLiteral("12.3"));
    EXPECT_EQ(Format(IntegerRow, 15302, Comma), QStringLiteral("15302"));
    EXPECT_EQ(ParseParamText(TenthsRow, QStringLiteral("12.3"), Dot), 123);
    QLocale::setDefault(before);
}

// Calls the formatter directly, because Format would pass 0 for raw 0 and not -0.04, which plain
// rounding to one decimal place would print as -0.0.
TEST(ParamCodec, ScaledFormatNeverShowsMinusZero) {
    // A scaled value that rounds to zero must read back as 0, not as a negative number.
    EXPECT_EQ(FormatParamValue(TenthsRow, 0, -0.04, Dot), QStringLiteral("0.0"));
}

struct ParseCase {
    int index;
    const char* text;
    std::optional<int32_t> raw;
};

void ExpectParses(const std::vector<ParseCase>& cases, const QLocale& locale) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " text \"" << c.text << "\" in "
                                        << locale.name().toStdString());
        EXPECT_EQ(ParseParamText(c.index, QString::fromUtf8(c.text), locale), c.raw);
    }
}

// The prefix chooses the base: $, 0x and x for hex, % for binary, & for octal, so &17 is 1 * 8 + 7
// = 15. Plain decimals must fit the signed range, but $FFFFFFFF fills the 32 bits and reads as -1.
// Blanks are taken before a number, not after it.
TEST(ParamCodec, ParsesIntegersWithPrefixesAndRejectsTheRest) {
    const std::vector<ParseCase> cases = {
        {IntegerRow, "42", 42},
        {IntegerRow, " 42", 42},
        {IntegerRow, "\t42", 42},
        {IntegerRow, "+42", 42},
        {IntegerRow, "$2A", 42},
        {IntegerRow, "0x2A", 42},
        {IntegerRow, "0X2a", 42},
        {IntegerRow, "x2a", 42},
        {IntegerRow, "-7", -7},
        {IntegerRow, "%101", 5},
        {IntegerRow, "&17", 15},
        {IntegerRow, "2147483647", INT32_MAX},
        {IntegerRow, "-2147483648", INT32_MIN},
        {IntegerRow, "$FFFFFFFF", -1},
        {IntegerRow, "42 ", std::nullopt},
        {IntegerRow, "4 2", std::nullopt},
        {IntegerRow, "abc", std::nullopt},
        {IntegerRow, "", std::nullopt},
        {IntegerRow, "-", std::nullopt},
        {IntegerRow, "0x", std::nullopt},
        {IntegerRow, "%102", std::nullopt},
        {IntegerRow, "2147483648", std::nullopt},
        {IntegerRow, "-2147483649", std::nullopt},
        {IntegerRow, "$100000000", std::nullopt},
        {IntegerRow, "99999999999999999999999", std::nullopt},
    };
    ExpectParses(cases, Dot);
}

// Bare digits count as hex here, but $, a leading blank and a sign are refused. Eight digits fill
// the 32 bits, so FFFFFFFF is -1 and 1FFFFFFFF is too large.
TEST(ParamCodec, ParsesHexWithOptionalPrefixOnly) {
    const std::vector<ParseCase> cases = {
        {HexRow, "0x00001A2B", 6699},
        {HexRow, "0X1a2b", 6699},
        {HexRow, "1A2B", 6699},
        {HexRow, "FFFFFFFF", -1},
        {HexRow, "$1A", std::nullopt},
        {HexRow, " 0x1A", std::nullopt},
        {HexRow, "0x-1", std::nullopt},
        {HexRow, "-1", std::nullopt},
        {HexRow, "", std::nullopt},
        {HexRow, "0x", std::nullopt},
        {HexRow, "1FFFFFFFF", std::nullopt},
    };
    ExpectParses(cases, Dot);
}

// Nothing is refused here. Ja, yes and 1 give 1 whatever the letter case, and the rest gives 0,
// even " ja" for its leading blank.
TEST(ParamCodec, YesNoAcceptsEveryText) {
    const std::vector<ParseCase> cases = {
        {YesNoRow, "Ja", 1},  {YesNoRow, "JA", 1},   {YesNoRow, "yes", 1},  {YesNoRow, "YES", 1},
        {YesNoRow, "1", 1},   {YesNoRow, "Nein", 0}, {YesNoRow, "true", 0}, {YesNoRow, "0", 0},
        {YesNoRow, " ja", 0}, {YesNoRow, "", 0},
    };
    ExpectParses(cases, Dot);
}

// Runs of digits are the groups, whatever stands between them, and a missing one counts as 0. In
// 1.1.2024 the year becomes 0x2024, and shifted up by 16 bits it gives 0x20240101. A time fills
// from the hour, so 7 is 07:00:00, and the minus in -7:5 is just a separator.
TEST(ParamCodec, DatesAndTimesFromDigitGroups) {
    const std::vector<ParseCase> cases = {
        {DateRow, "05.12.23", 0x231205},
        {DateRow, "5.12.23", 0x231205},
        {DateRow, "5/12/23", 0x231205},
        {DateRow, "05.12.", 0x001205},
        {DateRow, "", 0},
        {DateRow, "1.1.2024", 0x20240101},  // an overlong group spills upwards
        {DateRow, "1.2.3.4", 0x030201},     // groups after the third are ignored
        {DateRow, "1.1.99999999999", std::nullopt},
        {TimeRow, "14:30:07", 0x143007},
        {TimeRow, "14:30", 0x143000},
        {TimeRow, "7", 0x070000},
        {TimeRow, "-7:5", 0x070500},
    };
    ExpectParses(cases, Dot);
}

// Where ParseParamText turns "true" or an empty text into 0, typed input is refused. Blanks around
// yes/no and dates are dropped and separators stay free, but a letter or a lack of digits makes it
// no date. Integers keep their own rule: a trailing blank is still refused.
TEST(ParamCodec, EnteredYesNoDateAndTimeMustBeAValueOfTheirType) {
    const std::vector<ParseCase> cases = {
        {YesNoRow, "Ja", 1},
        {YesNoRow, " yes\t", 1},
        {YesNoRow, "1", 1},
        {YesNoRow, "NEIN", 0},
        {YesNoRow, "No", 0},
        {YesNoRow, " 0 ", 0},
        {YesNoRow, "Ja!", std::nullopt},
        {YesNoRow, "Begasung", std::nullopt},
        {YesNoRow, "true", std::nullopt},
        {YesNoRow, "", std::nullopt},
        {DateRow, "15.04.24", 0x240415},
        {DateRow, " 5/12/23 ", 0x231205},
        {DateRow, "05.12.", 0x001205},
        {DateRow, "1.1.2024", 0x20240101},  // otherwise read as any date text is
        {DateRow, "Datum", std::nullopt},
        {DateRow, "heute", std::nullopt},
        {DateRow, "15.04.24x", std::nullopt},
        {DateRow, "..", std::nullopt},
        {DateRow, "", std::nullopt},
        {TimeRow, "14:30", 0x143000},
        {TimeRow, "14 30 07", 0x143007},
        {TimeRow, "-7:5", 0x070500},
        {TimeRow, "14h30", std::nullopt},
        {IntegerRow, " 42", 42},  // the other types read as always
        {IntegerRow, "42 ", std::nullopt},
        {TenthsRow, "25,5", 255},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " text \"" << c.text << '"');
        EXPECT_EQ(ParseEnteredParamText(c.index, QString::fromUtf8(c.text), Dot), c.raw);
    }
}

TEST(ParamCodec, ScaledAcceptsEitherDecimalMarkInBothRegions) {
    const std::vector<ParseCase> cases = {
        {TenthsRow, "12.3", 123},
        {TenthsRow, "12,3", 123},
        {TenthsRow, " 12.3 ", 123},
        {TenthsRow, "-0.5", -5},
        {TenthsRow, "25.5", 255},
        {TenthsRow, "0.25", 2},  // exact half to even
        {TenthsRow, "0.05", 0},
        {TenthsRow, "1e1", 100},
        {TenthsRow, "7", 70},
        {TenthsRow, "abc", std::nullopt},
        {TenthsRow, "", std::nullopt},
        {TenthsRow, "1.2.3", std::nullopt},
        {TenthsRow, "1.234,5", std::nullopt},
        {TenthsRow, "12.3x", std::nullopt},
        {TenthsRow, "1e", std::nullopt},
        {TenthsRow, "300000000", std::nullopt},  // quotient beyond 32 bits
        {TenthsRow, "1e400", std::nullopt},
        {WholeWithDecimalRow, "30.5", 30},
        {WholeWithDecimalRow, "31.5", 32},
        {WholeWithDecimalRow, "30,0", 30},
    };
    ExpectParses(cases, Dot);
    ExpectParses(cases, Comma);
}

TEST(ParamCodec, TextsMadeByFormatReadBackToTheSameRaw) {
    // A sampled sweep over the whole 32-bit range plus the ends.
    std::vector<int32_t> samples = {0, 1, -1, INT32_MAX, INT32_MIN, 255, -255};
    // Counted in 64 bits, because the last step goes past INT32_MAX and would overflow an int32_t.
    // The step gives 430 samples.
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 9'999'991) {
        samples.push_back(static_cast<int32_t>(v));
    }
    for (const QLocale& locale : {Dot, Comma}) {
        // The yes/no row is left out, as its text does not keep the raw value: -3 shows as Ja,
        // which reads back as 1.
        for (const int index : {IntegerRow, HexRow, TenthsRow, WholeWithDecimalRow}) {
            for (const int32_t raw : samples) {
                const auto text = Format(index, raw, locale);
                ASSERT_TRUE(text);
                EXPECT_EQ(ParseParamText(index, *text, locale), raw) << text->toStdString();
            }
        }
    }
    // Every valid packed-BCD date and time.
    for (int a = 0; a <= 99; ++a) {
        for (int b = 0; b <= 99; b += 7) {
            for (int c = 0; c <= 99; c += 11) {
                // Calendar limits play no part: 99, 98 and 99 make 0x999899 and must come back
                // too. With 100, 15 and 10 values for the three pairs, 15,000 raw values go
                // through both rows.
                const int32_t raw =
                    static_cast<int32_t>(BcdDigits(a) << 16 | BcdDigits(b) << 8 | BcdDigits(c));
                for (const int index : {DateRow, TimeRow}) {
                    EXPECT_EQ(ParseParamText(index, *Format(index, raw), Dot), raw);
                }
            }
        }
    }
}

// A date is also typed as the archive commands write it; a number with the region's group
// separator reads two ways and is no value, with a sentence that names both readings.
TEST(ParamCodec, IsoDatesAndNumbersThatReadTwoWays) {
    // A decimal number is ambiguous when the region's group separator has three digits after it:
    // 1.200 in German could be 1200,0 or 1,2. With two digits, 1.20 can only be a decimal and
    // gives 1.2 / 0.1 = 12. A date with a four-digit year in front is read as year, month and day,
    // and the year keeps its last two digits.
    const struct {
        int index;
        const char* text;
        const QLocale& locale;
        std::optional<int32_t> raw;
        const char* ambiguous;  // what AmbiguousValueText says, "" for nothing
    } cases[] = {
        {DateRow, "2027-03-23", Comma, 0x270323, ""},
        {DateRow, " 2024-4-5 ", Dot, 0x240405, ""},
        {DateRow, "1999-12-31", Comma, std::nullopt, ""},  // the device keeps 2000 to 2099
        {DateRow, "23.03.27", Comma, 0x270323, ""},
        {TenthsRow, "1.200", Comma, std::nullopt,
         "„1.200“ ist mehrdeutig: 1200,0 oder 1,2? Bitte ohne Tausendertrennzeichen schreiben"},
        {TenthsRow, "-1.000", Comma, std::nullopt,
         "„-1.000“ ist mehrdeutig: -1000,0 oder -1,0? Bitte ohne Tausendertrennzeichen schreiben"},
        {TenthsRow, "1,000", Dot, std::nullopt,
         "„1,000“ ist mehrdeutig: 1000.0 oder 1.0? Bitte ohne Tausendertrennzeichen schreiben"},
        {TenthsRow, "1.200", Dot, 12, ""},    // the English decimal point
        {TenthsRow, "1,200", Comma, 12, ""},  // the German decimal comma
        {TenthsRow, "1.20", Comma, 12, ""},   // no group of three
        {TenthsRow, "1200", Comma, 12000, ""},
        {IntegerRow, "1.200", Comma, std::nullopt, ""},  // an integer has no decimals anyway
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.index << " \"" << c.text << "\" " << c.locale.name().toStdString());
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ParseEnteredParamText(c.index, text, c.locale), c.raw);
        // A text refused for another reason gets no sentence here, as 1999-12-31 shows.
        EXPECT_EQ(AmbiguousValueText(c.index, text, c.locale), QString::fromUtf8(c.ambiguous));
    }
    EXPECT_EQ(RefusedValueMessage(12, QStringLiteral("1.200"), Comma),
              QStringLiteral("Parameter 12: „1.200“ ist mehrdeutig: 1200,0 oder 1,2? Bitte ohne "
                             "Tausendertrennzeichen schreiben."));
    // Without two readings the message is the ordinary one for an invalid value.
    EXPECT_EQ(RefusedValueMessage(12, QStringLiteral("x"), Comma), InvalidValueMessage(12, Comma));
}

TEST(ParamCodec, BcdHelpers) {
    // A decimal digit fills four bits, so 59 becomes 0x59 and eight digits fill the 32 bits.
    // 1234567891 has ten, so its first two drop out. A negative number gives 0.
    EXPECT_EQ(BcdDigits(5), 0x05u);
    EXPECT_EQ(BcdDigits(59), 0x59u);
    EXPECT_EQ(BcdDigits(2024), 0x2024u);
    EXPECT_EQ(BcdDigits(0), 0u);
    EXPECT_EQ(BcdDigits(-12), 0u);
    EXPECT_EQ(BcdDigits(1234567891), 0x34567891u);  // beyond eight digits lost

    EXPECT_EQ(SplitDigitGroups(QStringLiteral("12.05.23")),
              QStringList({QStringLiteral("12"), QStringLiteral("05"), QStringLiteral("23")}));
    EXPECT_EQ(SplitDigitGroups(QStringLiteral("-7:5")),
              QStringList({QStringLiteral("7"), QStringLiteral("5")}));
    // Separators at the ends or side by side make no empty groups.
    EXPECT_EQ(SplitDigitGroups(QStringLiteral("..1..")), QStringList({QStringLiteral("1")}));
    EXPECT_TRUE(SplitDigitGroups(QStringLiteral("ab")).isEmpty());
}

TEST(ParamCodec, ExpectedValueMessageUsesTheUsersDecimalMark) {
    // The sample number follows the locale passed in, 25,5 for Comma and 25.5 for Dot; the kind of
    // sample follows the row's type.
    EXPECT_EQ(InvalidValueMessage(8, Comma),
              QStringLiteral("Ungültiger Wert für Parameter 8: erwartet wird eine Zahl wie 25,5"));
    EXPECT_EQ(ExpectedValueText(8, Dot), QStringLiteral("eine Zahl wie 25.5"));
    EXPECT_EQ(ExpectedValueText(IntegerRow, Dot), QStringLiteral("eine ganze Zahl wie 42"));
    EXPECT_EQ(ExpectedValueText(HexRow, Dot), QStringLiteral("ein Hexadezimalwert wie 0x0000001A"));
}

}  // namespace
}  // namespace kv4100
