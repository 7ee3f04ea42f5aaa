#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <functional>
#include <memory>
#include <vector>

#include "FakeClock.h"
#include "WindowFixture.h"
#include "app/fMain.h"
#include "archive/SqliteArchive.h"
#include "sim/SimAdapter.h"
#include "ui_fMain.h"

namespace kv4100 {

// One frame the tool handed to the adapter, with the clocks at that moment.
struct SentFrame {
    CanMessage frame;
    QDateTime local;
    MonoTime at;
};

// The simulated machine behind the adapter interface, with every frame the tool writes kept
// aside so a test can see what was asked for and when.
class TappedSimAdapter final : public TPCANBasic {
  public:
    TappedSimAdapter(std::unique_ptr<TPCANBasic> sim, const Clock& clock,
                     std::vector<SentFrame>& sent)
        : sim_(std::move(sim)), clock_(clock), sent_(sent) {}

    SimAdapter& Sim() { return static_cast<SimAdapter&>(*sim_); }

    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate, uint8_t hardwareType,
                               uint32_t ioPort, uint16_t interrupt) override {
        return sim_->CAN_Initialize(channel, bitrate, hardwareType, ioPort, interrupt);
    }
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) override {
        return sim_->CAN_Uninitialize(channel);
    }
    TPCANStatus CAN_GetStatus(TPCANHandle channel) override { return sim_->CAN_GetStatus(channel); }
    TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) override {
        return sim_->CAN_Read(channel, message);
    }
    TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) override {
        sent_.push_back({message, clock_.LocalNow(), clock_.Monotonic()});
        return sim_->CAN_Write(channel, message);
    }
    TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override {
        return sim_->CAN_GetValue(channel, parameter, buffer, length);
    }
    TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override {
        return sim_->CAN_SetValue(channel, parameter, buffer, length);
    }

  private:
    std::unique_ptr<TPCANBasic> sim_;
    const Clock& clock_;
    std::vector<SentFrame>& sent_;
};

// A RecordRequest as the main board reads it.
struct RecordAsk {
    uint32_t first;
    uint16_t count;
};

// A parameter request as the main board reads it.
struct ParamAsk {
    int index;
    int32_t value;
    bool write;
};

inline bool IsRecordRequest(const CanMessage& m) {
    return m.id == Id::RecordRequest;
}

inline RecordAsk ReadRecordRequest(const CanMessage& m) {
    return {uint32_t(m.data[0]) | uint32_t(m.data[1]) << 8 | uint32_t(m.data[2]) << 16 |
                uint32_t(m.data[3]) << 24,
            uint16_t(m.data[4] | m.data[5] << 8)};
}

inline ParamAsk ReadParamRequest(const CanMessage& m) {
    return {m.data[4] | m.data[5] << 8,
            int32_t(uint32_t(m.data[0]) | uint32_t(m.data[1]) << 8 | uint32_t(m.data[2]) << 16 |
                    uint32_t(m.data[3]) << 24),
            m.data[6] == 1};
}

// The tool's window on the simulated Kestrivon4100, in this process, with a fake clock. The
// window's own timers are stopped; Run() fires the main tick every 100 ms (or at whatever
// interval the link asks for) and the poll tick every 120 ms of fake time, in time order.
class SimWindowFixture {
  public:
    // `start` is the local time at which the tool and the machine start (a fixed day unless
    // given).
    explicit SimWindowFixture(const QString& simOptions,
                              QStringList arguments = {QStringLiteral("service")},
                              QLocale locale = QLocale(QLocale::German), QDateTime start = {},
                              QString archivePath = {}, QString settingsPath = {})
        : clock(start.isValid() ? FakeClock(start) : FakeClock()) {
        window = MakeStoppedWindow(
            [this, simOptions]() -> std::unique_ptr<TPCANBasic> {
                QString error;
                auto sim = CreateSimAdapter(clock, simOptions, &error);
                EXPECT_TRUE(sim) << error.toStdString();
                auto tapped = std::make_unique<TappedSimAdapter>(std::move(sim), clock, sent);
                adapter_ = tapped.get();
                return tapped;
            },
            clock, dialogs, locale, std::move(arguments), opened,
            archivePath.isEmpty() ? std::function<std::unique_ptr<SqliteArchive>()>()
                                  : [archivePath] {
                                        return std::make_unique<SqliteArchive>(archivePath);
                                    },
            settingsPath.isEmpty() ? std::function<std::unique_ptr<QSettings>()>()
                                   : [settingsPath] {
                                         return std::make_unique<QSettings>(settingsPath,
                                                                            QSettings::IniFormat);
                                     });
        nextMainTick_ = clock.Monotonic() + milliseconds(window->Timer1().interval());
        nextPollTick_ = clock.Monotonic() + milliseconds(window->Timer2().interval());
    }

    Ui::TfrmMain& F() { return window->Form(); }
    SimDevice& Device() { return adapter_->Sim().Device(); }

    // Lets `duration` of fake time pass, firing both ticks whenever they are due.
    void Run(milliseconds duration) {
        const MonoTime end = clock.Monotonic() + duration;
        for (;;) {
            const bool mainFirst = nextMainTick_ <= nextPollTick_;
            const MonoTime next = mainFirst ? nextMainTick_ : nextPollTick_;
            if (next > end) {
                break;
            }
            AdvanceTo(next);
            if (mainFirst) {
                FireTimer(window->Timer1());
                window->Timer1().stop();  // a reconnect may have started the real timer
                nextMainTick_ = window->Link().TickEnabled()
                                    ? next + milliseconds(window->Timer1().interval())
                                    : MonoTime::max();
            } else {
                FireTimer(window->Timer2());
                nextPollTick_ = next + milliseconds(window->Timer2().interval());
            }
        }
        AdvanceTo(end);
    }

    // Runs in steps of 100 ms until `done` holds or `limit` has passed; returns `done`.
    bool RunUntil(const std::function<bool()>& done, milliseconds limit) {
        const MonoTime end = clock.Monotonic() + limit;
        while (!done() && clock.Monotonic() < end) {
            Run(milliseconds(100));
        }
        return done();
    }

    // Opens the adapter and waits until the main board is heard.
    void Connect() {
        ASSERT_TRUE(
            RunUntil([this] { return window->Link().MainBoardAlive(); }, milliseconds(5000)));
    }

    // A read of all parameters, to its end.
    void ReadAllParameters() {
        F().spParLese->click();
        ASSERT_TRUE(
            RunUntil([this] { return !window->Params().ReadAllActive(); }, milliseconds(20000)));
    }

    // Everything written to the adapter from `from` on (an index into `sent`).
    std::vector<RecordAsk> RecordRequestsSince(size_t from) const {
        std::vector<RecordAsk> asks;
        for (size_t i = from; i < sent.size(); ++i) {
            if (IsRecordRequest(sent[i].frame)) {
                asks.push_back(ReadRecordRequest(sent[i].frame));
            }
        }
        return asks;
    }
    std::vector<ParamAsk> ParamWritesSince(size_t from) const {
        std::vector<ParamAsk> writes;
        for (size_t i = from; i < sent.size(); ++i) {
            if (sent[i].frame.id == Id::ParamRequest) {
                const ParamAsk ask = ReadParamRequest(sent[i].frame);
                if (ask.write) {
                    writes.push_back(ask);
                }
            }
        }
        return writes;
    }

    FakeClock clock;
    ScriptedDialogs dialogs;
    QStringList opened;
    std::vector<SentFrame> sent;
    std::unique_ptr<TfrmMain> window;

  private:
    void AdvanceTo(MonoTime t) {
        clock.Advance(std::chrono::duration_cast<milliseconds>(t - clock.Monotonic()));
    }

    TappedSimAdapter* adapter_ = nullptr;  // owned by the window
    MonoTime nextMainTick_{};
    MonoTime nextPollTick_{};
};

}  // namespace kv4100
