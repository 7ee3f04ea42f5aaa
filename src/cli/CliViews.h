#pragma once

#include <array>
#include <optional>

#include "session/DeviceSession.h"

namespace kv4100 {

inline constexpr int SerialNumberIndex = 31;

// The last values of the boards' status traffic, as the status command prints them.
struct StatusSnapshot {
    std::optional<QDate> clockDate;
    std::optional<QTime> clockTime;
    std::optional<HeaterStatus> heater;
    std::optional<GasSensorStatus> gasSensor;
    std::optional<DisplayIndicators> displayIndicators;
    std::array<QString, 3> displayDigits;  // left, middle, right
    std::optional<QString> serialNumber;   // parameter 31, once read
};

// A record list as the command line keeps it: the lines of the finished download.
class CliList final : public RecordListView {
  public:
    void ClearList() override {
        lines_.clear();
        filled_ = false;
    }
    void AppendList(std::vector<RecordListLine> lines) override {
        lines_ = std::move(lines);
        filled_ = true;
    }
    void ReplaceLine(const RecordListLine& line) override {
        for (RecordListLine& listed : lines_) {
            if (listed.slot == line.slot) {
                listed.text = line.text;
            }
        }
    }
    bool Filled() const { return filled_; }
    std::vector<int> Slots() const;

  private:
    std::vector<RecordListLine> lines_;
    bool filled_ = false;
};

// What the session reports, kept for the command that waits on it.
class CliViews final : public ParamView, public StatusView {
  public:
    // ParamView
    void ValueTextChanged(int index, const QString& text) override {
        ++replies_[index];
        if (index == SerialNumberIndex) {
            status_.serialNumber = text;
        }
    }
    void ExportEnabledChanged(bool) override {}
    void CounterSumChanged(const QString&) override {}
    void ServiceRestChanged(const QString&) override {}
    void ServiceDateChanged(const QString&) override {}
    void ReadAllIncomplete(const QList<int>& missing) override { unanswered_ = missing; }

    // StatusView
    void DisplayIndicatorsChanged(const DisplayIndicators& d) override {
        status_.displayIndicators = d;
    }
    void DisplayDigitsChanged(DigitGroup field, const QString& digits) override {
        status_.displayDigits[static_cast<int>(field)] = digits;
    }
    void PulseChanged(bool) override {}
    void HeaterStatusChanged(const HeaterStatus& h) override { status_.heater = h; }
    void GasSensorStatusChanged(const GasSensorStatus& g) override { status_.gasSensor = g; }
    void DeviceClockChanged(QDate date, QTime time) override {
        status_.clockDate = date;
        status_.clockTime = time;
        ++clockBroadcasts_;
    }

    // Replies with a value text that arrived for an index since the start.
    int Replies(int index) const { return replies_[index]; }
    int ClockBroadcasts() const { return clockBroadcasts_; }
    // The indices the last read-all gave up on.
    const QList<int>& Unanswered() const { return unanswered_; }
    const StatusSnapshot& Status() const { return status_; }

    CliList dailyList;
    CliList castrationList;

  private:
    std::array<int, ParamCount> replies_{};
    int clockBroadcasts_ = 0;
    QList<int> unanswered_;
    StatusSnapshot status_;
};

}  // namespace kv4100
