/*
 * Builds a simulated device from an options text and collects what it sends: MakeDevice makes it,
 * Drain takes its frames up to a given time, and RecordFrames keeps those in the record id range.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>
#include <vector>

#include "sim/SimDevice.h"

namespace kv4100::simtest {

// Both start times equal FakeClock's initial values, so a device made here and a fresh FakeClock
// agree.
inline const MonoTime T0{std::chrono::hours(1)};
inline const QDateTime Start(QDate(2024, 3, 7), QTime(9, 5, 30));

inline std::unique_ptr<SimDevice> MakeDevice(const QString& text) {
    QString error;
    const auto options = ParseSimOptions(text, &error);
    // EXPECT_TRUE records a failure without stopping, so a bad text still yields a device, with
    // default options.
    EXPECT_TRUE(options) << error.toStdString();
    return std::make_unique<SimDevice>(options.value_or(SimOptions{}), Start, T0);
}

// Every frame complete on the wire by `until`.
inline std::vector<TimedFrame> Drain(SimDevice& device, MonoTime until) {
    std::vector<TimedFrame> frames;
    while (auto f = device.PopTimed(until)) {
        frames.push_back(*f);
    }
    return frames;
}

inline bool IsRecordFrame(const CanMessage& m) {
    return m.id >= Id::RecordFrameBase && m.id < Id::RecordFrameEnd;
}

inline std::vector<CanMessage> RecordFrames(const std::vector<TimedFrame>& frames) {
    std::vector<CanMessage> out;
    for (const auto& f : frames) {
        if (IsRecordFrame(f.frame)) {
            out.push_back(f.frame);
        }
    }
    return out;
}

}  // namespace kv4100::simtest
