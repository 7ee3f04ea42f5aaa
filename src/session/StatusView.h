#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "can/Protocol.h"

namespace kv4100 {

// Which of the display's three digit groups a DisplayDigits frame fills.
enum class DigitGroup { Left, Middle, Right };

// What a front end shows of the boards' own status traffic. Every call carries a decoded frame;
// the boards repeat their values many times a second, so a front end keeps only the last one.
class StatusView {
  public:
    virtual ~StatusView() = default;
    virtual void DisplayIndicatorsChanged(const DisplayIndicators& indicators) = 0;
    virtual void DisplayDigitsChanged(DigitGroup field, const QString& digits) = 0;
    // Also called with false at every main tick while the adapter is open: the lamp shows a
    // pulse only until the next tick.
    virtual void PulseChanged(bool lit) = 0;
    virtual void HeaterStatusChanged(const HeaterStatus& heater) = 0;
    virtual void GasSensorStatusChanged(const GasSensorStatus& gasSensor) = 0;
    // The device clock as its broadcast says it, without any time zone: a time in a
    // daylight-saving gap is shown as sent.
    virtual void DeviceClockChanged(QDate date, QTime time) = 0;
};

}  // namespace kv4100
