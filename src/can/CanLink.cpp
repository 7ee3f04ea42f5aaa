/*
 * Opens the adapter channel, notices its loss, drains the waiting frames and judges from
 * timestamps which boards are still heard. The adapter state steers the steps: opening is tried
 * whenever it is not Connected, and frames are read only while it is. Pump does not stamp the
 * boards itself, so the receiving side has to pass each identifier to NoteFrame before
 * EvaluateLiveness can see it.
 */
#include "can/CanLink.h"

#include <QCoreApplication>

namespace kv4100 {

// The cast looks for a second interface on the same adapter object and gives null if the driver
// lacks it. Both pointer and reference are kept, so the adapter and the clock must outlive the
// link.
CanLink::CanLink(TPCANBasic& adapter, const Clock& clock)
    : adapter_(adapter), clock_(clock), reason_(dynamic_cast<const AdapterReason*>(&adapter)) {}

bool CanLink::BeginTick() {
    // Whole seconds since the epoch: a daylight-saving switch does not move them.
    const qint64 second = clock_.LocalNow().toSecsSinceEpoch();
    // The first tick counts as a new second. After the clock is set back, say from second 100 to
    // 40, one tick answers false, but 40 is remembered, so 41 counts again.
    const bool newSecond = !previousTickSecond_ || second > *previousTickSecond_;
    previousTickSecond_ = second;
    return newSecond;
}

void CanLink::SetState(AdapterState state, int intervalMs) {
    state_ = state;
    tickIntervalMs_ = intervalMs;
}

void CanLink::OpenIfNotConnected() {
    if (state_ == AdapterState::Connected) {
        return;
    }
    // Also reached in the Disconnected state: a channel the user closed stays closed only because
    // the tick is disabled.
    const TPCANStatus status = adapter_.CAN_Initialize(channel_, bitrate_, 0, 0, 0);
    if (status != Pcan::Ok) {
        SetState(AdapterState::Failed, SlowTickMs);
        failure_ =
            QCoreApplication::translate("CanLink", "CAN-Adapter kann nicht geöffnet werden: %1")
                .arg(DriverReason(status));
        return;
    }
    SetState(AdapterState::Connected, FastTickMs);
    failure_.clear();
    EnableSendDelay();
}

void CanLink::EnableSendDelay() {
    // Older adapter libraries lack the feature; the link then works without the delay.
    uint32_t features = 0;
    if (adapter_.CAN_GetValue(channel_, Pcan::ParamChannelFeatures, &features, sizeof features) !=
            Pcan::Ok ||
        (features & Pcan::FeatureDelayCapable) == 0) {
        return;
    }
    uint32_t delay = SendDelayMicroseconds;
    if (adapter_.CAN_SetValue(channel_, Pcan::ParamInterframeDelay, &delay, sizeof delay) ==
        Pcan::Ok) {
        adapterHint_ = QStringLiteral("CAN Send-Delay 200µS");
    }
}

void CanLink::CheckForLostAdapter() {
    if (adapter_.CAN_GetStatus(channel_) != Pcan::HardwareGone) {
        return;
    }
    if (state_ == AdapterState::Connected) {
        // Asked before closing: closing may wipe what the driver knows about the loss.
        failure_ = QCoreApplication::translate("CanLink", "CAN-Adapter nicht mehr verfügbar: %1")
                       .arg(DriverReason(Pcan::HardwareGone));
        // The boards keep their timestamps here, unlike in ToggleByUser, so they turn to TimedOut
        // once their window runs out.
        adapter_.CAN_Uninitialize(channel_);
    } else if (failure_.isEmpty()) {
        // Reached after a failed open; a reason that OpenIfNotConnected has already stored is
        // kept.
        failure_ =
            QCoreApplication::translate("CanLink", "CAN-Adapter kann nicht geöffnet werden: %1")
                .arg(DriverReason(Pcan::HardwareGone));
    }
    SetState(AdapterState::Failed, SlowTickMs);
}

QString CanLink::DriverReason(TPCANStatus status) const {
    const QString words = reason_ ? reason_->FailureReason() : QString();
    if (!words.isEmpty()) {
        return words;
    }
    // Only the digits are made upper case, so the prefix stays "0x": status 26 reads "Status
    // 0x1A".
    return QStringLiteral("Status 0x%1").arg(QString::number(status, 16).toUpper());
}

QString CanLink::AdapterHint() const {
    return state_ == AdapterState::Failed && !failure_.isEmpty() ? failure_ : adapterHint_;
}

QString CanLink::TakeFailureReport() {
    // Opening clears failure_ but not reportedFailure_, so an adapter that opens and fails again
    // for the same reason without delivering a frame is not reported twice.
    if (state_ != AdapterState::Failed || failure_ == reportedFailure_) {
        return {};
    }
    reportedFailure_ = failure_;
    return failure_;
}

int CanLink::Pump(const std::function<void(const CanMessage&)>& dispatch) {
    if (state_ != AdapterState::Connected) {
        return 0;
    }
    int count = 0;
    CanMessage message;
    // Any status but Ok ends the loop, an empty queue and a read error alike.
    while (adapter_.CAN_Read(channel_, message) == Pcan::Ok) {
        dispatch(message);
        ++count;
    }
    if (count > 0) {
        reportedFailure_.clear();  // the link worked: a later failure is news again
    }
    return count;
}

bool CanLink::EvaluateLiveness() {
    bool mainBoardTimedOut = false;
    for (int i = 0; i < NodeCount; ++i) {
        NodeWatch& node = nodes_[i];
        if (!node.lastSeen) {
            continue;  // never heard: the box keeps its state
        }
        // The bound is strict: a board last heard exactly 3000 ms ago is timed out.
        if (clock_.Monotonic() < *node.lastSeen + AliveWindow) {
            node.state = NodeState::Alive;
        } else {
            node.state = NodeState::TimedOut;
            // True on every tick while the main board stays silent, not just on the change; a main
            // board never heard does not count.
            mainBoardTimedOut |= (i == Index(Node::MainBoard));
        }
    }
    return mainBoardTimedOut;
}

void CanLink::NoteFrame(uint32_t id) {
    const auto node = NodeOfIdentifier(id);
    if (node) {
        nodes_[Index(*node)].lastSeen = clock_.Monotonic();
    }
    if (node == Node::MainBoard || id == Id::ClockBroadcast ||
        (id >= Id::RecordFrameBase && id < Id::RecordFrameEnd)) {
        mainBoardHeardAt_ = clock_.Monotonic();
    }
}

bool CanLink::MainBoardHeard() const {
    return mainBoardHeardAt_ && clock_.Monotonic() < *mainBoardHeardAt_ + AliveWindow;
}

void CanLink::SendFrame(const CanMessage& message) {
    adapter_.CAN_Write(channel_, message);
}

void CanLink::ToggleByUser() {
    if (state_ != AdapterState::Connected) {
        // Does not open the channel here: the next OpenIfNotConnected does, at the fast interval
        // instead of the slow retry.
        tickEnabled_ = true;
        tickIntervalMs_ = FastTickMs;
        return;
    }
    tickEnabled_ = false;
    adapter_.CAN_Uninitialize(channel_);
    state_ = AdapterState::Disconnected;
    for (NodeWatch& node : nodes_) {
        // Dropping lastSeen makes EvaluateLiveness skip the board, which keeps it Disconnected
        // until a frame from it is noted.
        node = NodeWatch{std::nullopt, NodeState::Disconnected};
    }
    mainBoardHeardAt_.reset();
}

void CanLink::Shutdown() {
    tickEnabled_ = false;
    adapter_.CAN_Uninitialize(channel_);
}

}  // namespace kv4100
