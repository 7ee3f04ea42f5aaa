/*
 * Writes and reads CAN frames as candump log lines: time in brackets, interface, then id#data. For
 * writing, a prefix with time and interface is built first and the frame is appended to it, so one
 * prefix can serve several frames. Reading splits the line at blanks, checks field by field and
 * gives up at the first bad one. The number of id digits carries the frame type both ways: three
 * for standard, eight for extended. The interface name must be present but is not kept.
 */
#include "diagnostics/CandumpLine.h"

#include <algorithm>
#include <cstring>

namespace kv4100 {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr uint32_t LargestStandardId = 0x7FF;
constexpr uint32_t LargestExtendedId = 0x1FFFFFFF;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The line split at blanks; at most four fields are looked at.
struct Fields {
    // Views into the caller's line, usable only as long as its bytes are.
    QByteArrayView part[4];
    int count = 0;
};

Fields SplitFields(QByteArrayView line) {
    Fields fields;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        const qsizetype start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        if (i > start) {
            // A fifth field is not stored, as there is no room for it; the count of 5 makes
            // ParseCandumpLine refuse the line.
            if (fields.count == 4) {
                fields.count = 5;  // too many
                return fields;
            }
            fields.part[fields.count++] = line.sliced(start, i - start);
        }
    }
    return fields;
}

// Gives microseconds: "(12.5)" becomes 12 * 1000000 + 500000 = 12500000. The fraction may be
// missing, but a dot needs a digit on both sides.
std::optional<qint64> ParseTime(QByteArrayView field) {
    if (field.size() < 3 || field.front() != '(' || field.back() != ')') {
        return std::nullopt;
    }
    field = field.sliced(1, field.size() - 2);
    qint64 seconds = 0;
    qsizetype i = 0;
    for (; i < field.size() && field[i] != '.'; ++i) {
        // At most twelve digits, so that the seconds times 1000000 still fit a qint64.
        if (field[i] < '0' || field[i] > '9' || i >= 12) {
            return std::nullopt;
        }
        seconds = seconds * 10 + (field[i] - '0');
    }
    if (i == 0) {
        return std::nullopt;
    }
    qint64 micros = 0;
    qint64 scale = 100000;
    if (i < field.size()) {
        ++i;  // the dot
        if (i == field.size()) {
            return std::nullopt;
        }
        for (; i < field.size(); ++i) {
            if (field[i] < '0' || field[i] > '9') {
                return std::nullopt;
            }
            // The first digit after the dot counts 100000. After six digits scale is 0, so further
            // ones are still checked but add nothing.
            micros += (field[i] - '0') * scale;
            scale /= 10;
        }
    }
    return seconds * 1000000 + micros;
}

}  // namespace

// Expects micros of zero or more, as each digit character is made from a remainder. The time part
// takes at most 23 characters of the buffer.
QByteArray CandumpLinePrefix(qint64 micros, QByteArrayView interfaceName) {
    char line[32];
    char* p = line;
    *p++ = '(';
    qint64 fraction = micros % 1000000;
    char digits[20];
    int n = 0;
    qint64 rest = micros / 1000000;
    // Digits come out lowest first and are copied in reverse below. The loop runs at least once,
    // so zero seconds still give "0".
    do {
        digits[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    while (n > 0) {
        *p++ = digits[--n];
    }
    *p++ = '.';
    // Filled from the right to a fixed six digits, which keeps leading zeros: 1500 becomes
    // "001500".
    for (int i = 5; i >= 0; --i) {
        p[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    p += 6;
    *p++ = ')';
    *p++ = ' ';
    QByteArray prefix(line, p - line);
    prefix.append(interfaceName);
    prefix.append(' ');
    return prefix;
}

void AppendCandumpFrame(QByteArray& out, QByteArrayView prefix, const CanMessage& message) {
    // Enough for the longest line: 64 for the prefix, 8 id digits, '#', 16 data digits and the
    // line feed make 90. The limits on prefix and data length below keep to this.
    char line[96];
    const qsizetype prefixLength = std::min<qsizetype>(prefix.size(), 64);
    std::memcpy(line, prefix.data(), size_t(prefixLength));
    char* p = line + prefixLength;
    const bool extended = (message.type & FrameType::Extended) != 0;
    // Starting at 28 gives eight digits, at 8 three: id 0x12 of a standard frame is written "012".
    // The leading zeros matter, since the reader tells the type by the digit count.
    for (int shift = extended ? 28 : 8; shift >= 0; shift -= 4) {
        *p++ = HexDigits[(message.id >> shift) & 0xF];
    }
    *p++ = '#';
    const int length = message.length > 8 ? 8 : message.length;
    // A remote frame carries no data, only the length it asks for; a length of zero is left out.
    if (message.type & FrameType::Remote) {
        *p++ = 'R';
        if (length > 0) {
            *p++ = char('0' + length);
        }
    } else {
        for (int i = 0; i < length; ++i) {
            *p++ = HexDigits[message.data[i] >> 4];
            *p++ = HexDigits[message.data[i] & 0xF];
        }
    }
    *p++ = '\n';
    out.append(line, p - line);
}

void AppendCandumpLine(QByteArray& out, qint64 micros, QByteArrayView interfaceName,
                       const CanMessage& message) {
    AppendCandumpFrame(out, CandumpLinePrefix(micros, interfaceName), message);
}

std::optional<TraceFrame> ParseCandumpLine(QByteArrayView line) {
    const Fields fields = SplitFields(line);
    if (fields.count < 3 || fields.count > 4) {
        return std::nullopt;
    }
    // Some candump versions mark each frame as received or sent after the data.
    if (fields.count == 4 && fields.part[3] != "R" && fields.part[3] != "T") {
        return std::nullopt;
    }
    TraceFrame frame;
    const auto micros = ParseTime(fields.part[0]);
    if (!micros) {
        return std::nullopt;
    }
    frame.micros = *micros;

    const QByteArrayView body = fields.part[2];
    const qsizetype hash = body.indexOf('#');
    // The position of '#' is the number of id digits. A missing '#' gives -1 and is refused here
    // too.
    if (hash != 3 && hash != 8) {
        return std::nullopt;
    }
    uint32_t id = 0;
    for (qsizetype i = 0; i < hash; ++i) {
        const int v = HexValue(body[i]);
        if (v < 0) {
            return std::nullopt;
        }
        // Eight digits of four bits just fill the 32 bits, so nothing is shifted out.
        id = id << 4 | uint32_t(v);
    }
    CanMessage& m = frame.message;
    if (hash == 3) {
        // Three hex digits reach 0xFFF, but a standard id has only 11 bits.
        if (id > LargestStandardId) {
            return std::nullopt;
        }
        m.type = FrameType::Standard;
    } else {
        if (id > LargestExtendedId) {
            return std::nullopt;
        }
        m.type = FrameType::Extended;
    }
    m.id = id;

    QByteArrayView data = body.sliced(hash + 1);
    // Tested before the data bytes, as 'R' is no hex digit and would be refused there.
    if (!data.isEmpty() && (data.front() == 'R' || data.front() == 'r')) {
        m.type |= FrameType::Remote;
        if (data.size() == 1) {
            return frame;
        }
        if (data.size() != 2 || data[1] < '0' || data[1] > '8') {
            return std::nullopt;
        }
        m.length = uint8_t(data[1] - '0');
        return frame;
    }
    qsizetype i = 0;
    while (i < data.size()) {
        // Dots may stand between bytes, as in "11.22", but not inside a pair.
        if (data[i] == '.') {
            ++i;
            continue;
        }
        // Refuses a lone last digit and a ninth byte before anything is read or stored past the
        // end.
        if (i + 1 >= data.size() || m.length == 8) {
            return std::nullopt;
        }
        const int high = HexValue(data[i]);
        const int low = HexValue(data[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The length doubles as the write index: "A5" as first byte goes to data[0] and leaves the
        // length at 1.
        m.data[m.length++] = uint8_t(high << 4 | low);
        i += 2;
    }
    return frame;
}

}  // namespace kv4100
