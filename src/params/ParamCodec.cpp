/*
 * Converts device parameters between their raw 32-bit value and text, with the type code of the
 * parameter's row choosing the rule. Reading has two levels: ParseParamText is lenient, while
 * ParseEnteredParamText first turns away doubtful text and then mostly hands over to the lenient
 * one. When a text is refused, RefusedValueMessage looks at it again to tell an ambiguous number
 * from an invalid one. Formatting and parsing must keep the same byte order and scale, or a value
 * changes on its way through text. Callers must pass a valid index, as it is not checked here.
 */
#include "params/ParamCodec.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FileText.h"
#include "params/ParDefs.h"

namespace kv4100 {
namespace {

bool IsScaled(int32_t typeCode) {
    return typeCode >= TypeCode::ScaledFirst && typeCode <= TypeCode::ScaledLast;
}

// Only meaningful when IsScaled holds: code 11 gives 1, but code 2 would give -8.
int DecimalPlaces(int32_t typeCode) {
    return typeCode - TypeCode::ScaledFirst;
}

// The mark is a string and may be longer than one character, so the number parser steps over it by
// its size.
QString DecimalSeparator(const QLocale& locale) {
    return locale.decimalPoint();
}

// Letters A to Z only: the yes/no words and the hex prefix are plain ASCII, and a locale's
// case folding must not make other letters match.
QString AsciiLower(const QString& text) {
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return lower;
}

// Fixed-point with the given places, "-" only where a non-zero digit follows.
QString FormatFixed(double value, int places, const QLocale& locale) {
    QString text = QString::number(value, 'f', places);
    // At one place, -0.04 becomes "-0.0", which has no digit from 1 to 9 and loses its sign; -0.5
    // keeps it.
    const bool allZero =
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (text.startsWith(u'-') && allZero) {
        text.remove(0, 1);
    }
    // QString::number writes a point under every locale, so the mark is swapped in last.
    text.replace(u'.', DecimalSeparator(locale));
    return text;
}

QString HexPattern(int32_t raw, int minDigits) {
    // The unsigned cast makes -1 come out as FFFFFFFF. The width only pads; a longer pattern is
    // not cut.
    return QString::number(static_cast<uint32_t>(raw), 16)
        .toUpper()
        .rightJustified(minDigits, u'0');
}

int DigitValue(QChar c) {
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'z') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'Z') {
        return c.unicode() - u'A' + 10;
    }
    // Larger than every base in use, so the caller's test of digit against base refuses the
    // character.
    return 99;
}

// Mantissa with one optional decimal mark, optional exponent; the mark is the locale's.
std::optional<double> ParseRegionalNumber(const QString& text, const QString& decimalMark) {
    const QString t = text.trimmed();
    QString plain;  // the same number in C notation
    qsizetype p = 0;
    if (p < t.size() && (t[p] == u'+' || t[p] == u'-')) {
        plain += t[p++];
    }
    int mantissaDigits = 0;
    bool markSeen = false;
    while (p < t.size()) {
        if (t[p] >= u'0' && t[p] <= u'9') {
            plain += t[p++];
            ++mantissaDigits;
        } else if (!markSeen && QStringView(t).sliced(p).startsWith(decimalMark)) {
            plain += u'.';
            p += decimalMark.size();
            markSeen = true;
        } else {
            break;
        }
    }
    // A sign or a mark alone is no number, while ",5" has a digit and goes on.
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (p < t.size() && (t[p] == u'e' || t[p] == u'E')) {
        plain += u'e';
        ++p;
        if (p < t.size() && (t[p] == u'+' || t[p] == u'-')) {
            plain += t[p++];
        }
        int exponentDigits = 0;
        while (p < t.size() && t[p] >= u'0' && t[p] <= u'9') {
            plain += t[p++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    // Leftover text, such as a second mark or a unit, refuses the whole input instead of letting
    // its front part count.
    if (p != t.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    // A well-formed exponent can still overflow, as in 1e999.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Nearest integer, an exact half to the even neighbour; nothing outside 32 bits.
std::optional<int32_t> RoundHalfEven(double q) {
    // 2.5 stays at 2 and 3.5 goes to 4. For -2.5 the floor is -3 and fmod gives -1, so the test is
    // for non-zero rather than for 1; the result is -2.
    double r = std::floor(q);
    const double fraction = q - r;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0)) {
        r += 1.0;
    }
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. Written as a negation, the test also refuses NaN.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(r);
}

std::optional<int32_t> ParseScaled(const QString& text, double scale, const QLocale& locale) {
    const QString mark = DecimalSeparator(locale);
    QString t = text;
    // The first point and the first comma both become the locale's mark, so 85.3 and 85,3 read
    // alike. A text with both, such as 1.234,5, then has two marks and is refused by the number
    // parser.
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0) {
        t.replace(dot, 1, mark);
    }
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0) {
        t.replace(comma, 1, mark);
    }
    const auto value = ParseRegionalNumber(t, mark);
    if (!value) {
        return std::nullopt;
    }
    // Dividing by 0.1 can land just beside the whole number, so the result is rounded. Digits
    // finer than the scale are rounded too: 85,36 gives 853.6 and then 854.
    return RoundHalfEven(*value / scale);
}

// Groups of a date or time typed in any notation; missing groups count as 0. Bytes are added,
// not masked, so an overlong group spills into the next byte up.
std::optional<int32_t> ParseBcdGroups(const QString& text, bool date) {
    QStringList groups = SplitDigitGroups(text);
    // 14:30 is filled up to 14, 30, 0, and a text without digits becomes three zeros. Groups after
    // the third are ignored.
    while (groups.size() < 3) {
        groups.append(QStringLiteral("0"));
    }
    uint32_t bcd[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int32_t value = groups[i].toInt(&ok, 10);
        if (!ok) {
            return std::nullopt;
        }
        bcd[i] = BcdDigits(value);
    }
    // A date is typed day first but packed year first, so its groups are swapped; a time keeps its
    // order. Unsigned arithmetic lets an overlong group wrap instead of overflowing.
    const uint32_t raw =
        date ? bcd[2] * 65536u + bcd[1] * 256u + bcd[0] : bcd[0] * 65536u + bcd[1] * 256u + bcd[2];
    return static_cast<int32_t>(raw);
}

// A yes/no value is read from the German word the parameter file holds, the English one or the
// digit, under every language; `word` is lower case.
bool IsYesWord(const QString& word) {
    return word == QLatin1String(KV_FILE_TEXT("ja")) || word == u"yes" || word == u"1";
}

bool IsNoWord(const QString& word) {
    return word == QLatin1String(KV_FILE_TEXT("nein")) || word == u"no" || word == u"0";
}

// A word that is neither yes nor no gives nothing here, whereas ParseParamText takes it as no.
std::optional<int32_t> ParseYesNoWord(const QString& text) {
    const QString word = AsciiLower(text.trimmed());
    if (IsYesWord(word)) {
        return 1;
    }
    if (IsNoWord(word)) {
        return 0;
    }
    return std::nullopt;
}

// A date as the archive commands write it, YYYY-MM-DD; the device keeps the year's last two
// digits, so only 2000 to 2099 fit. Nothing when the text is not of that form; a year that does
// not fit is no value (-1).
std::optional<int32_t> ParseIsoDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int year = match.captured(1).toInt();
    if (year < 2000 || year > 2099) {
        // Unlike nothing, -1 tells the caller that the form did match, so the text must not be
        // tried as digit groups. It cannot clash with a date, since packed dates are never
        // negative.
        return -1;
    }
    // 2024-04-15 gives 0x24, 0x04 and 0x15, packed as 0x240415.
    return static_cast<int32_t>(BcdDigits(year - 2000) << 16 |
                                BcdDigits(match.captured(2).toInt()) << 8 |
                                BcdDigits(match.captured(3).toInt()));
}

// "1.200" in German, "1,000" in English: one group separator of the locale with three digits
// after it. Since either mark is taken as the decimal one, the text also reads as 1,2 or 1.0.
struct GroupedReadings {
    double grouped;
    double decimal;
};

std::optional<GroupedReadings> ReadingsOfGrouped(const QString& text, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    // Other separators, such as a space, cannot be mistaken for a decimal mark, so there is
    // nothing to decide.
    if (group != u"." && group != u",") {
        return std::nullopt;
    }
    static const QRegularExpression form(QStringLiteral("^([+-]?)(\\d{1,3})([.,])(\\d{3})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    // The mark must be the locale's own group separator: in German 1.200 has two readings, but
    // 1,200 is just 1.2.
    if (!match.hasMatch() || match.captured(3) != group) {
        return std::nullopt;
    }
    const double sign = match.captured(1) == u"-" ? -1.0 : 1.0;
    const QString before = match.captured(2);
    const QString after = match.captured(4);
    return GroupedReadings{sign * (before + after).toDouble(),
                           sign * QString(before + u'.' + after).toDouble()};
}

bool IsDigitGroupText(const QString& text) {
    const auto allowed = [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u':' || c == u'/' || c == u'-' ||
               c == u' ' || c == u'\t';
    };
    // An empty text passes the character test, so at least one digit group is asked for as well.
    return std::all_of(text.cbegin(), text.cend(), allowed) && !SplitDigitGroups(text).isEmpty();
}

}  // namespace

// Must name the same codes that FormatParamValue handles; codes 5 to 9 have no text.
bool HasTextForm(int32_t typeCode) {
    return (typeCode >= TypeCode::Integer && typeCode <= TypeCode::BcdTime) || IsScaled(typeCode);
}

// Only scaled types use `scaled`, which the caller computes as raw × Scale; the others are built
// from raw alone.
std::optional<QString> FormatParamValue(int index, int32_t raw, double scaled,
                                        const QLocale& locale) {
    const int32_t type = ParDefs()[index].TypeCode;
    switch (type) {
        case TypeCode::Integer:
            return QString::number(raw);
        case TypeCode::Hex:
            return QStringLiteral("0x") + HexPattern(raw, 8);
        case TypeCode::YesNo:
            // What the grid and the parameter file hold; the window translates it for display.
            return raw == 0 ? QStringLiteral(QT_TRANSLATE_NOOP("ParamValue", "Nein"))
                            : QStringLiteral(QT_TRANSLATE_NOOP("ParamValue", "Ja"));
        case TypeCode::BcdDate: {
            // A pattern above 0xFFFFFF has more digits, and the pairs still come from the front.
            const QString h = HexPattern(raw, 6);
            // 0x240415 splits into 24, 04 and 15 and is put together backwards as 15.04.24.
            return h.mid(4, 2) + u'.' + h.mid(2, 2) + u'.' + h.mid(0, 2);
        }
        case TypeCode::BcdTime: {
            const QString h = HexPattern(raw, 6);
            return h.mid(0, 2) + u':' + h.mid(2, 2) + u':' + h.mid(4, 2);
        }
        default:
            break;
    }
    if (IsScaled(type)) {
        return FormatFixed(scaled, DecimalPlaces(type), locale);
    }
    return std::nullopt;
}

std::optional<int32_t> ParseIntegerText(const QString& text) {
    qsizetype p = 0;
    while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) {
        ++p;
    }
    bool negative = false;
    if (p < text.size() && (text[p] == u'+' || text[p] == u'-')) {
        negative = text[p] == u'-';
        ++p;
    }
    int base = 10;
    const QStringView rest = QStringView(text).sliced(p);
    // The sign has already been read, so it stands before a prefix, as in -$1A.
    if (rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        p += 2;
    } else if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
        base = 16;
        ++p;
    } else if (rest.startsWith(u'%')) {
        base = 2;
        ++p;
    } else if (rest.startsWith(u'&')) {
        base = 8;
        ++p;
    }
    // A sign or prefix without digits is no number.
    if (p == text.size()) {
        return std::nullopt;
    }
    // Decimal must fit the signed range; the other bases give a 32-bit pattern.
    const uint64_t limit = base == 10 ? (negative ? 2147483648ull : 2147483647ull) : 0xFFFFFFFFull;
    uint64_t magnitude = 0;
    for (; p < text.size(); ++p) {
        const int digit = DigitValue(text[p]);
        if (digit >= base) {
            return std::nullopt;
        }
        // Testing the limit after each digit keeps the 64-bit sum from overflowing, however long
        // the text is.
        magnitude = magnitude * base + digit;
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    uint32_t pattern = static_cast<uint32_t>(magnitude);
    if (negative) {
        // Negating as unsigned also works for 2147483648, whose pattern 0x80000000 is the lowest
        // 32-bit integer.
        pattern = 0u - pattern;
    }
    return static_cast<int32_t>(pattern);
}

std::optional<int32_t> ParseParamText(int index, const QString& text, const QLocale& locale) {
    const TParDefRec& def = ParDefs()[index];
    switch (def.TypeCode) {
        case TypeCode::Integer:
            return ParseIntegerText(text);
        case TypeCode::Hex: {
            QString digits = text;
            if (AsciiLower(text).startsWith(u"0x")) {
                digits.remove(0, 2);
            }
            // Hex digits count with or without 0x: both 1A and 0x1A become $1A and give 26. A sign
            // or blank would land behind the $ and be refused.
            return ParseIntegerText(u'$' + digits);
        }
        case TypeCode::YesNo: {
            const QString word = AsciiLower(text);
            // Never refuses: every word other than a yes word becomes 0.
            return IsYesWord(word) ? 1 : 0;
        }
        case TypeCode::BcdDate:
            return ParseBcdGroups(text, true);
        case TypeCode::BcdTime:
            return ParseBcdGroups(text, false);
        default:
            break;
    }
    if (IsScaled(def.TypeCode)) {
        return ParseScaled(text, def.Scale, locale);
    }
    return std::nullopt;
}

std::optional<int32_t> ParseEnteredParamText(int index, const QString& text,
                                             const QLocale& locale) {
    const int32_t type = ParDefs()[index].TypeCode;
    switch (type) {
        case TypeCode::YesNo:
            return ParseYesNoWord(text);
        case TypeCode::BcdDate:
            // Must come before the digit groups, which would read 2024-04-15 as day 2024, month 4
            // and year 15.
            if (const auto iso = ParseIsoDate(text)) {
                return *iso >= 0 ? iso : std::nullopt;
            }
            [[fallthrough]];
        case TypeCode::BcdTime:
            if (!IsDigitGroupText(text)) {
                return std::nullopt;
            }
            break;
        default:
            break;
    }
    // A number with two readings is refused here; AmbiguousValueText words both of them for the
    // message.
    if (IsScaled(type) && ReadingsOfGrouped(text, locale)) {
        return std::nullopt;
    }
    return ParseParamText(index, text, locale);
}

// Puts each decimal digit into four bits, lowest first: 24 gives 4, then 2 shifted by four, so
// 0x24. Zero and negative numbers give 0, and eight digits fill the 32 bits.
uint32_t BcdDigits(int32_t v) {
    uint32_t result = 0;
    for (int k = 0; v > 0 && k < 8; ++k, v /= 10) {
        result |= static_cast<uint32_t>(v % 10) << (4 * k);
    }
    return result;
}

QStringList SplitDigitGroups(const QString& text) {
    QStringList groups;
    QString run;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            run += c;
        } else if (!run.isEmpty()) {
            groups.append(run);
            run.clear();
        }
    }
    // The last run has no separator after it to close it, so it is added here.
    if (!run.isEmpty()) {
        groups.append(run);
    }
    return groups;
}

QString ExpectedValueText(int index, const QLocale& locale) {
    const int32_t type = ParDefs()[index].TypeCode;
    switch (type) {
        case TypeCode::Integer:
            return QCoreApplication::translate("ParamCodec", "eine ganze Zahl wie 42");
        case TypeCode::Hex:
            return QCoreApplication::translate("ParamCodec", "ein Hexadezimalwert wie 0x0000001A");
        case TypeCode::YesNo:
            return QCoreApplication::translate("ParamCodec", "Ja oder Nein");
        case TypeCode::BcdDate:
            return QCoreApplication::translate("ParamCodec", "ein Datum wie 15.04.24");
        case TypeCode::BcdTime:
            return QCoreApplication::translate("ParamCodec", "eine Uhrzeit wie 14:30:07");
        default:
            break;
    }
    if (IsScaled(type)) {
        const int places = DecimalPlaces(type);
        // One place gives 25,5 in German and two would give 25,50, so the example shows as many
        // places as the type.
        const QString example = places == 0 ? QStringLiteral("25")
                                            : QStringLiteral("25") + DecimalSeparator(locale) +
                                                  u'5' + QString(places - 1, u'0');
        return QCoreApplication::translate("ParamCodec", "eine Zahl wie %1").arg(example);
    }
    return QCoreApplication::translate(
        "ParamCodec", "kein Wert (dieser Parameter kann nicht geschrieben werden)");
}

QString InvalidValueMessage(int index, const QLocale& locale) {
    return QCoreApplication::translate("ParamCodec",
                                       "Ungültiger Wert für Parameter %1: erwartet wird %2")
        .arg(QString::number(index), ExpectedValueText(index, locale));
}

QString AmbiguousValueText(int index, const QString& text, const QLocale& locale) {
    const int32_t type = ParDefs()[index].TypeCode;
    const auto readings = IsScaled(type) ? ReadingsOfGrouped(text, locale) : std::nullopt;
    // An empty text means "not ambiguous", which RefusedValueMessage relies on to pick the general
    // message.
    if (!readings) {
        return QString();
    }
    // Readings exist only for a scaled type, so the number of places is valid here.
    const int places = DecimalPlaces(type);
    return QCoreApplication::translate(
               "ParamCodec",
               "„%1“ ist mehrdeutig: %2 oder %3? Bitte ohne Tausendertrennzeichen schreiben")
        .arg(text.trimmed(), FormatFixed(readings->grouped, places, locale),
             FormatFixed(readings->decimal, places, locale));
}

QString RefusedValueMessage(int index, const QString& text, const QLocale& locale) {
    const QString ambiguous = AmbiguousValueText(index, text, locale);
    return ambiguous.isEmpty() ? InvalidValueMessage(index, locale)
                               : QCoreApplication::translate("ParamCodec", "Parameter %1: %2.")
                                     .arg(QString::number(index), ambiguous);
}

}  // namespace kv4100
