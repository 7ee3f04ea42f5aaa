/*
 * Lets a test watch a session by handing it one object for all its views: live status callbacks
 * are discarded, while messages, archive changes and finished downloads leave a list and counters
 * to read afterwards.
 */
#pragma once

#include "NoParamView.h"
#include "session/DeviceSession.h"

namespace kv4100 {

// Every view a session reports to, keeping only what the session tests look at.
struct QuietViews final : NoParamView, StatusView, DownloadView, ArchiveView {
    // Holds the texts in the order they arrived; nothing in this struct clears it or resets the
    // counters.
    QStringList archiveMessages;
    int archiveChanges = 0;
    int dailyFinished = 0;
    int castrationsFinished = 0;

    void DisplayIndicatorsChanged(const DisplayIndicators&) override {}
    void DisplayDigitsChanged(DigitGroup, const QString&) override {}
    void PulseChanged(bool) override {}
    void HeaterStatusChanged(const HeaterStatus&) override {}
    void GasSensorStatusChanged(const GasSensorStatus&) override {}
    void DeviceClockChanged(QDate, QTime) override {}
    void DownloadStarted(LogKind) override {}
    // The downloaded records are dropped and just the end of the download is counted.
    void DailyFinished(const DailyDownload&) override { ++dailyFinished; }
    void CastrationsFinished(const CastrationDownload&) override { ++castrationsFinished; }
    void DailyCounted(int, const DailyRecord&) override {}
    void ArchiveMessage(const QString& text) override { archiveMessages.append(text); }
    void ArchiveChanged() override { ++archiveChanges; }
};

}  // namespace kv4100
