/*
 * Fills the main board's parameter table with start values derived from the simulated machine's
 * history, the current time and the serial number. Rows left unassigned stay 0. Writable tells
 * which rows the service tool may change; Set does not consult it, so the caller has to ask first.
 */
#include "sim/SimParameters.h"

#include "sim/DeviceClock.h"

namespace kv4100 {

SimParameters::SimParameters(const MachineHistory& h, const QDateTime& now, int32_t serialNumber) {
    auto& v = values_;
    v[Param::PieceCounterTotal] = h.castrationTotal;
    for (int c = 0; c < 3; ++c) {
        v[size_t(Param::PieceCounterChannel1 + c)] = h.perChannel[size_t(c)];
    }
    // Services come every 5000 pieces; counter 5 counts since the last one, 6 to 8 are unused.
    const int32_t lastService = h.castrationTotal / 5000 * 5000;
    // With 12,345 pieces in total, lastService is 10,000: this row reads 2,345 and ServiceCounter
    // 15,000.
    v[Param::PieceCounterSinceService] = h.castrationTotal - lastService;
    v[Param::HeaterSetPoint] = 400;  // 40.0 °C
    v[9] = 300;                      // mV above the baseline that counts as gas
    v[10] = 900;                     // 90.0 s
    v[11] = 50;                      // 5.0 s
    v[12] = 600;                     // 60.0 s
    v[13] = 80;
    v[14] = 60;
    v[15] = 1500;  // 150.0 mA
    v[16] = 12;
    v[17] = 3;
    v[18] = 1;
    v[19] = 30;  // seconds
    v[20] = 0;
    // Date and time come from one moment, so the date follows when the subtraction crosses
    // midnight: 02:00:00 minus 3:20:34 gives 22:39:26 of the day before.
    const QDateTime lastSet = now.addDays(-187).addSecs(-3 * 3600 - 1234);
    v[Param::ClockSetDate] = BcdDateRaw(lastSet.date());
    v[Param::ClockSetTime] = BcdTimeRaw(lastSet.time());
    v[23] = 0x00000007;
    v[Param::ServiceDate] = BcdDateRaw(now.date().addDays(96));
    v[Param::ServiceCounter] = lastService + 5000;
    v[26] = 30;
    v[Param::NewestDailyDate] = h.newestDailyNumber > 0 ? BcdDateRaw(h.newestDailyDate) : 0;
    v[Param::NewestDailyRecord] = h.newestDailyNumber;
    v[29] = 50;
    v[30] = 1;
    v[Param::SerialNumber] = serialNumber;
    v[46] = 0x00000007;
    v[47] = 0x00020104;  // main board software 2.1.4
    v[48] = 0x00000102;
    v[49] = 0x00010300;
    v[50] = 0x00000101;
    v[51] = 0x00010007;
    v[52] = 0x00000100;
    v[53] = 0x00010200;
    v[54] = 0x00000100;
}

// An index outside these ranges, negative or past the table's end, is refused too.
bool SimParameters::Writable(int index) {
    return (index >= 8 && index <= 15) || index == 19 || index == 20 ||
           (index >= 23 && index <= 31);
}

}  // namespace kv4100
