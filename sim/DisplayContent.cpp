/*
 * Turns the machine's state into display text and lamps, then packs these into frames.
 * ComposeDisplay picks one of three pictures: the start phase wins over a gassing, and a gassing
 * over the day's count.
 */
#include "sim/DisplayContent.h"

#include "can/Protocol.h"

namespace kv4100 {
namespace {

char Digit(int v) {
    // Takes the last decimal digit only, so callers can pass the undivided rest; v must not be
    // negative.
    return char('0' + v % 10);
}

// "xx.x" across the middle and right fields, leading zero blanked.
void PutTenths(DisplayContent& c, int tenths) {
    // Negative values show as 0 and the hundreds of degrees or seconds drop out: 385 reads "38.5",
    // 57 reads " 5.7", 1234 reads "23.4".
    tenths = tenths < 0 ? 0 : tenths % 1000;
    c.middle.first = tenths >= 100 ? Digit(tenths / 100) : ' ';
    c.middle.second = Digit(tenths / 10);
    c.middle.pointAfterSecond = true;
    c.right.first = Digit(tenths);
    c.right.second = ' ';
}

// Up to four digits right-aligned across the middle and right fields.
void PutCount(DisplayContent& c, int count) {
    count = count < 0 ? 0 : count % 10000;
    char text[4];
    for (int i = 3; i >= 0; --i) {
        // Fills from the right and blanks once nothing is left, but the last place always gets a
        // digit: 305 gives " 305" and 0 gives "   0".
        text[i] = (i == 3 || count > 0) ? Digit(count) : ' ';
        count /= 10;
    }
    c.middle.first = text[0];
    c.middle.second = text[1];
    c.right.first = text[2];
    c.right.second = text[3];
}

}  // namespace

DisplayContent ComposeDisplay(const MachineView& v) {
    DisplayContent c;
    if (v.startPhase) {
        c.left = {'S', 't'};
        PutTenths(c, v.temperatureTenths);
    } else if (v.gassingChannel != 0) {
        c.left = {'C', Digit(v.gassingChannel)};
        PutTenths(c, v.remainingTenths);
    } else {
        c.left = {'-', '-'};
        PutCount(c, v.countToday);
    }
    c.heaterLamp = v.heating;
    // Yellow (both elements) while the sensor warms up, green when it measures.
    c.gasRed = v.sensorWarmingUp;
    c.gasGreen = true;
    return c;
}

CanMessage EncodeDisplayField(uint32_t id, const DisplayField& field) {
    CanMessage m;
    m.id = id;
    m.type = FrameType::Standard;
    m.length = 8;
    // Bit 1 is the point after the first character, bit 0 the one after the second.
    m.data[1] = uint8_t((field.pointAfterFirst ? 2 : 0) | (field.pointAfterSecond ? 1 : 0));
    m.data[2] = uint8_t(field.first);
    m.data[3] = uint8_t(field.second);
    return m;
}

CanMessage EncodeDisplayIndicators(const DisplayContent& content) {
    CanMessage m;
    m.id = Id::DisplayIndicators;
    m.type = FrameType::Standard;
    m.length = 8;
    m.data[0] = content.heaterLamp ? 1 : 0;
    m.data[1] = content.gasRed ? 1 : 0;
    m.data[2] = content.gasGreen ? 1 : 0;
    return m;
}

}  // namespace kv4100
