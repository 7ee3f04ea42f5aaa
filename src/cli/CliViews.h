#pragma once

#include <array>
#include <optional>

#include "session/DeviceSession.h"

namespace kv4100 {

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

// What the session reports, kept for the command that waits on it.
class CliViews final : public ParamView,
                       public StatusView,
                       public DownloadView,
                       public ServiceRecordView {
  public:
    // ParamView
    void ValueTextChanged(int index, const QString& text) override {
        ++replies_[index];
        if (index == Param::SerialNumber) {
            status_.serialNumber = text;
        }
    }
    void ExportEnabledChanged(bool) override {}
    void CounterMaxChanged(const QString&) override {}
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

    // DownloadView: the command takes the settled download from the session.
    void DownloadStarted(LogKind) override {}
    void DailyFinished(const DailyDownload&) override {}
    void CastrationsFinished(const CastrationDownload&) override {}
    void DailyCounted(int, const DailyRecord&) override {}

    // ServiceRecordView: the service report takes the read-all's snapshot.
    void SnapshotRecorded(const ParamSnapshot& snapshot) override { snapshot_ = snapshot; }
    void WriteRecorded(const ParamWrite&) override {}

    // Replies with a value text that arrived for an index since the start.
    int Replies(int index) const { return replies_[index]; }
    int ClockBroadcasts() const { return clockBroadcasts_; }
    // The indices the last read-all gave up on.
    const QList<int>& Unanswered() const { return unanswered_; }
    const StatusSnapshot& Status() const { return status_; }
    // The parameters as the last read-all that ran to its end found them.
    const std::optional<ParamSnapshot>& LastSnapshot() const { return snapshot_; }

  private:
    std::array<int, ParamCount> replies_{};
    int clockBroadcasts_ = 0;
    QList<int> unanswered_;
    StatusSnapshot status_;
    std::optional<ParamSnapshot> snapshot_;
};

}  // namespace kv4100
