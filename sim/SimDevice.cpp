/*
 * Runs a simulated machine on the time its caller passes in and turns its state into CAN frames.
 * Receive and PopTimed first call AdvanceTo, which moves the heater, gas and activity models in
 * fixed steps, queues the status frames that fell due and lets the wire scheduler send up to that
 * moment. Requests are answered from the same state: parameters through Parameter and Reply,
 * records from the history logs that CountCastration and StartNewDayIfDue extend. Model time runs
 * forward only.
 */
#include "sim/SimDevice.h"

#include <algorithm>

#include "can/Protocol.h"
#include "core/Bcd.h"
#include "sim/RecordBurst.h"
#include "sim/StatusSchedule.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;

// Events such as a finished castration are stamped on a multiple of this length after the start,
// however irregularly the caller asks.
constexpr milliseconds StepLength(100);
constexpr milliseconds ReplyLatency(1);
constexpr milliseconds BurstLatency(2);
constexpr milliseconds PulseLength(300);
constexpr milliseconds PulseIdlePeriod(500);

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened to uint32_t before its shift, because a uint8_t promotes to int, where a
// top byte of 0x80 or more would run into the sign bit. FF FF FF FF becomes -1 in the final cast.
int32_t Le32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}

void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

CanMessage Standard(uint32_t id) {
    CanMessage m;
    m.id = id;
    m.type = FrameType::Standard;
    m.length = 8;
    return m;
}

// Rounds down to whole tenths: 250 ms left give 2 and 99 ms give 0. A moment already passed gives
// 0, not a negative count.
int TenthsUntil(MonoTime end, MonoTime now) {
    return end > now ? int(std::chrono::duration_cast<milliseconds>(end - now).count() / 100) : 0;
}

}  // namespace

// Members are initialised in the order the class declares them, and this list depends on it: the
// history is built from the clock, and the parameters from both. The first step falls one
// StepLength after the start, not at the start itself.
SimDevice::SimDevice(const SimOptions& options, const QDateTime& localStart, MonoTime start)
    : options_(options),
      start_(start),
      modelTime_(start),
      nextStep_(start + StepLength),
      clock_(localStart, start),
      history_(BuildHistory(options, clock_.At(start))),
      params_(history_, clock_.At(start), options.serialNumber),
      gas_(options.seed),
      activity_(options.activity, options.seed),
      faults_(options),
      wire_(options.fullSpeed) {
    for (const auto& [index, raw] : options.setOnMachine) {
        SetOnMachine(index, raw);
    }
    // One moment per schedule entry, in the schedule's own order, since EmitDue reads both with
    // the same index.
    for (const auto& entry : StatusSchedule()) {
        nextDue_.push_back(start + entry.phase);
    }
}

bool SimDevice::Silent(Node node, MonoTime at) const {
    return options_.BoardSilent(node, std::chrono::duration_cast<milliseconds>(at - start_));
}

// Each pass steps, then queues, then sends, so the frames show the state that step has produced.
// The last EmitDue covers the remainder: from the start to 250 ms, steps run at 100 and 200, and
// frames due until 250 are queued. A time at or before modelTime_ moves nothing back.
void SimDevice::AdvanceTo(MonoTime now) {
    if (now > modelTime_) {
        while (nextStep_ <= now) {
            Step(nextStep_);
            EmitDue(nextStep_);
            SendUntil(nextStep_);
            nextStep_ += StepLength;
        }
        EmitDue(now);
        modelTime_ = now;
    }
    SendUntil(modelTime_);
}

void SimDevice::SendUntil(MonoTime at) {
    // A board that has fallen silent sends nothing more, not even what waited in its queue.
    for (int n = 0; n < NodeCount; ++n) {
        if (Silent(Node(n), at)) {
            wire_.DropWaiting(n);
            // The main board has two lanes, its own and the one for record bursts; both must be
            // emptied, or it would go on sending records while silent.
            if (Node(n) == Node::MainBoard) {
                wire_.DropWaiting(WireScheduler::BurstLane);
            }
        }
    }
    wire_.RunUntil(at);
}

bool SimDevice::Pop(CanMessage& frame, MonoTime now) {
    auto timed = PopTimed(now);
    if (!timed) {
        return false;
    }
    frame = timed->frame;
    return true;
}

std::optional<TimedFrame> SimDevice::PopTimed(MonoTime now) {
    AdvanceTo(now);
    return wire_.PopDone(now);
}

void SimDevice::Receive(const CanMessage& frame, MonoTime now) {
    AdvanceTo(now);
    // From here on the model time counts, because now may lie behind it and an answer must not be
    // dated before the state it reports.
    const MonoTime at = modelTime_;
    if (Silent(Node::MainBoard, at)) {
        return;
    }
    // The lengths guard the bytes the handlers read: 0 to 6 for a parameter request, 0 to 5 for a
    // record request. An id arriving in the other frame format is ignored.
    if (frame.id == Id::ParamRequest && !(frame.type & FrameType::Extended) && frame.length >= 7) {
        HandleParamRequest(frame, at);
    } else if (frame.id == Id::RecordRequest && (frame.type & FrameType::Extended) &&
               frame.length >= 6) {
        HandleRecordRequest(frame, at);
    }
    wire_.RunUntil(modelTime_);
}

// --- the machine --------------------------------------------------------------------------

void SimDevice::Step(MonoTime at) {
    heater_.Step(StepLength, params_.Get(Param::HeaterSetPoint), params_.Get(Param::StartDelay));
    gas_.Step(StepLength, activity_.Gassing());
    const bool ready = heater_.StartPhaseDone() && !gas_.WarmingUp();
    if (const auto done = activity_.Step(StepLength, ready)) {
        CountCastration(*done, at);
    }
    StartNewDayIfDue(at);
}

// The new total is at once the record's number, the counter parameter and
// history_.castrationTotal, from which the next daily record takes its reading, so the three must
// move together. Channels count from 1: channel 2 raises the parameter one past
// PieceCounterChannel1.
void SimDevice::CountCastration(const MachineActivity::Castration& done, MonoTime at) {
    const int32_t number = params_.Get(Param::PieceCounterTotal) + 1;
    params_.Set(Param::PieceCounterTotal, number);
    const int channelCounter = Param::PieceCounterChannel1 + done.channel - 1;
    params_.Set(channelCounter, params_.Get(channelCounter) + 1);
    params_.Set(Param::PieceCounterSinceService, params_.Get(Param::PieceCounterSinceService) + 1);
    history_.castrationTotal = number;

    CastrationEntry entry;
    entry.number = number;
    entry.when = clock_.At(at);
    entry.gassingTenths = done.gassingTenths;
    entry.insertedTenths = done.insertedTenths;
    entry.channel = done.channel;
    entry.gas = gas_.Snapshot();
    history_.castrations.Write(number, EncodeCastrationBody(entry));

    ++countToday_;
    pulseUntil_ = at + PulseLength;
    // The overrun is held in tenths of a second: 30 keeps the fan on for 3000 ms. The 64-bit
    // product leaves room for a large value.
    fanUntil_ = at + milliseconds(100 * int64_t(params_.Get(Param::FanOverrun)));
}

// The first moment of a new day on the device clock opens the day's record, holding the
// counter reading before the day's first castration.
void SimDevice::StartNewDayIfDue(MonoTime at) {
    const QDate today = clock_.At(at).date();
    // The comparison is with the newest record, not with yesterday. A clock set back opens no
    // record until that date is passed, and one set ten days ahead opens one record, not ten.
    // Without a valid newest date nothing is opened.
    if (!history_.newestDailyDate.isValid() || today <= history_.newestDailyDate) {
        return;
    }
    const int32_t number = history_.newestDailyNumber + 1;
    history_.daily.Write(number, EncodeDailyBody({number, today, history_.castrationTotal}));
    history_.newestDailyNumber = number;
    history_.newestDailyDate = today;
    params_.Set(Param::NewestDailyRecord, number);
    params_.Set(Param::NewestDailyDate, BcdDateRaw(today));
    countToday_ = 0;
}

MachineView SimDevice::View() const {
    const HeaterModel& h = heater_;
    return {!h.StartPhaseDone(),
            h.TemperatureTenths(),
            h.Heating(),
            gas_.WarmingUp(),
            activity_.Gassing() ? activity_.Channel() : uint8_t(0),
            activity_.RemainingTenths(),
            countToday_};
}

int32_t SimDevice::Parameter(int index) const {
    const GasSnapshot gas = gas_.Snapshot();
    const uint8_t channel = activity_.Gassing() ? activity_.Channel() : 0;
    switch (index) {
        case 32:  // switches: main switch, lid of the chamber in use
            return 0x01 | (channel ? 1 << channel : 0);
        // Chamber bits start at bit 0 here, one lower than the lid bits above: chamber 2 gives 2,
        // or 10 with the fan running, while its lid gives 4.
        case 33:  // valves: one per chamber, bit 3 the fan
            return (channel ? 1 << (channel - 1) : 0) | (fanUntil_ > modelTime_ ? 0x08 : 0);
        case 34:
        case 56:
            return heater_.Flags();
        case 35:
        case 55:
            return gas.flags;
        case 36:
        case 37:
        case 38:
            // Parameters 36 to 38 belong to chambers 1 to 3. When no gassing runs, channel is 0
            // and matches none of them.
            return channel == index - 35 ? activity_.RemainingTenths() : 0;
        case 39:
            return TenthsUntil(fanUntil_, modelTime_);
        case 40:
            return heater_.TemperatureTenths();
        case 41:
            return gas.sensorMilliVolt;
        case 42:
            return gas.referenceMilliVolt;
        case 43:
            return gas.currentTenthsMilliAmp;
        case 44:
            return int32_t(gas.sensorMilliVolt) - GasSensorModel::BaselineMilliVolt;
        case 45:
            return 0;
        case 57: {  // one bit per board the main board hears, itself in bit 0
            int32_t heard = 0;
            for (int n = 0; n < NodeCount; ++n) {
                heard |= Silent(Node(n), modelTime_) ? 0 : 1 << n;
            }
            return heard;
        }
        case Param::ClockDate:
            return BcdDateRaw(DeviceTime().date());
        case Param::ClockTime:
            return BcdTimeRaw(DeviceTime().time());
        default:
            return params_.Get(index);
    }
}

// --- requests from the tool ---------------------------------------------------------------

void SimDevice::HandleParamRequest(const CanMessage& frame, MonoTime at) {
    const int32_t value = Le32(frame.data);
    const uint16_t index = Le16(frame.data + 4);
    const uint8_t operation = frame.data[6];
    if (operation == 1) {
        // Writes get no answer: the tool reads the row back.
        if (index == Param::ClockDate && clock_.SetDate(value, at)) {
            params_.Set(Param::ClockSetDate, value);
        } else if (index == Param::ClockTime && clock_.SetTime(value, at)) {
            params_.Set(Param::ClockSetTime, value);
        } else if (index < ParamCount && SimParameters::Writable(index)) {
            params_.Set(index, value);
        }
        return;
    }
    if (operation != 0) {
        return;
    }
    // Each parameter passes through Reply by itself, so a loss hits single rows and the unanswered
    // parameter is missing here too.
    if (index == ReadAllIndex) {
        for (int i = 0; i < ParamCount; ++i) {
            Reply(i, at);
        }
    } else if (index < ParamCount) {
        Reply(index, at);
    }
}

void SimDevice::Reply(int index, MonoTime at) {
    if (index == options_.unansweredParam || faults_.LoseReply()) {
        return;
    }
    CanMessage m = Standard(Id::ParamReply);
    // The value is taken when the request is handled, not when the frame reaches the wire, so a
    // long queue delivers an older reading.
    PutLe32(m.data, uint32_t(Parameter(index)));
    PutLe16(m.data + 4, uint32_t(index));
    wire_.Enqueue(int(Node::MainBoard), m, at + ReplyLatency);
}

void SimDevice::HandleRecordRequest(const CanMessage& frame, MonoTime at) {
    const auto first = uint32_t(Le32(frame.data));
    const uint16_t count = Le16(frame.data + 4);
    // With holdStatus the pieces join the main board's own lane, and its later status frames and
    // replies wait behind them. Otherwise the burst has a lane to itself.
    const int lane = options_.holdStatus ? int(Node::MainBoard) : WireScheduler::BurstLane;
    for (const RecordTarget& target : ResolveRecordRequest(first, count)) {
        const RecordLog& log = target.log == LogKind::Daily ? history_.daily : history_.castrations;
        for (const CanMessage& piece : faults_.Apply(RecordPieces(target, log.Slot(target.slot)))) {
            wire_.Enqueue(lane, piece, at + BurstLatency);
        }
    }
}

// --- status traffic -----------------------------------------------------------------------

void SimDevice::EmitDue(MonoTime upTo) {
    const auto schedule = StatusSchedule();
    struct Due {
        MonoTime at;
        size_t entry;
    };
    std::vector<Due> due;
    // Collects each moment passed since the last call: a period of 100 ms next due at 100 gives
    // 100, 200 and 300 for upTo 300 and leaves 400. The moments advance even for frames dropped
    // below, so silence or loss does not shift the rhythm.
    for (size_t i = 0; i < schedule.size(); ++i) {
        for (; nextDue_[i] <= upTo; nextDue_[i] += schedule[i].period) {
            due.push_back({nextDue_[i], i});
        }
    }
    // The list is grouped by entry so far, but the frames must be queued in order of time. Entries
    // due at the same moment keep the schedule's order.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.at < b.at; });
    for (const Due& d : due) {
        const PeriodicFrame& entry = schedule[d.entry];
        if (Silent(entry.sender, d.at)) {
            continue;
        }
        if (entry.id == Id::PulseIndicator) {
            // The lamp is driven while a count is shown; otherwise an "off" now and then.
            if (d.at >= pulseUntil_ && d.at - lastPulseOff_ < PulseIdlePeriod) {
                continue;
            }
            if (d.at >= pulseUntil_) {
                lastPulseOff_ = d.at;
            }
        }
        if (faults_.LoseStatus()) {
            continue;
        }
        wire_.Enqueue(int(entry.sender), StatusFrame(entry.id, d.at), d.at);
    }
}

CanMessage SimDevice::StatusFrame(uint32_t id, MonoTime at) {
    CanMessage m = Standard(id);
    uint8_t* d = m.data;
    const DisplayContent display = ComposeDisplay(View());
    switch (id) {
        case Id::ClockBroadcast: {
            const QDateTime now = clock_.At(at);
            d[0] = BcdByte(unsigned(now.date().day()));
            d[1] = BcdByte(unsigned(now.date().month()));
            d[2] = BcdByte(unsigned(now.date().year() - 2000));
            d[4] = BcdByte(unsigned(now.time().second()));
            d[5] = BcdByte(unsigned(now.time().minute()));
            d[6] = BcdByte(unsigned(now.time().hour()));
            break;
        }
        case Id::DisplayIndicators:
            return EncodeDisplayIndicators(display);
        case Id::DisplayDigitsLeft:
            return EncodeDisplayField(id, display.left);
        case Id::DisplayDigitsMiddle:
            return EncodeDisplayField(id, display.middle);
        case Id::DisplayDigitsRight:
            return EncodeDisplayField(id, display.right);
        case Id::PulseIndicator:
            d[0] = at < pulseUntil_ ? 1 : 0;
            break;
        case Id::HeaterStatus:
            PutLe16(d, heater_.TemperatureTenths());
            d[2] = heater_.Flags();
            break;
        case Id::GasSensorStatus: {
            const GasSnapshot g = gas_.Snapshot();
            PutLe16(d, g.sensorMilliVolt);
            PutLe16(d + 2, g.referenceMilliVolt);
            PutLe16(d + 4, g.currentTenthsMilliAmp);
            d[6] = g.sensorId;
            d[7] = g.flags;
            break;
        }
        case 0x010:  // main board to gas sensor: on, switching threshold
            d[0] = 1;
            PutLe16(d + 1, uint32_t(params_.Get(Param::GasThreshold)));
            break;
        case 0x020:  // main board to heater: set point, enable
            PutLe16(d, uint32_t(params_.Get(Param::HeaterSetPoint)));
            d[2] = 1;
            break;
        case 0x101:  // main board state and uptime in seconds
            // 0 while the heater is in its start phase, then 1, and 2 during gassing.
            d[0] = heater_.StartPhaseDone() ? (activity_.Gassing() ? 2 : 1) : 0;
            PutLe32(
                d + 1,
                uint32_t(std::chrono::duration_cast<std::chrono::seconds>(at - start_).count()));
            break;
        case 0x110:
            PutLe32(d, uint32_t(params_.Get(Param::PieceCounterTotal)));
            break;
        case 0x212:  // brightness of the display
            d[0] = uint8_t(params_.Get(13));
            d[1] = uint8_t(params_.Get(14));
            break;
        case 0x213:
            PutLe32(d, uint32_t(params_.Get(49)));
            break;
        case 0x023:  // heater power and the raw reading behind the temperature
            d[0] = heater_.Heating() ? 100 : 0;
            PutLe16(d + 1, uint32_t(heater_.TemperatureTenths()) * 4);
            break;
        case 0x013:  // gas sensor: difference to the baseline
            // A negative difference survives as its low 16 bits: -5 goes out as 0xFFFB.
            PutLe16(d, uint32_t(Parameter(44) & 0xFFFF));
            break;
        default:  // keep-alive frames carry a rolling counter
            // One counter serves all keep-alive ids, so a single id need not show consecutive
            // values. It wraps from 255 to 0.
            d[0] = rolling_++;
            break;
    }
    return m;
}

}  // namespace kv4100
