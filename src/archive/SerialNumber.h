#pragma once

#include <QString>

namespace kv4100 {

// A machine's serial number is its parameter 31, a number the main board keeps: the digits of
// it, as the parameter grid shows them (1 to 10 of them). Nothing else names a machine in the
// archive: the serial number goes into file names, CSV title lines and reports, so one that came
// from elsewhere (a server anyone may write to) is checked before it is taken.
bool IsSerialNumber(const QString& serial);

// "„1;=A1“ ist keine Seriennummer (nur Ziffern wie 41007)."
QString NotASerialNumberMessage(const QString& serial);

}  // namespace kv4100
