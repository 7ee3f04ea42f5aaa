#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "can/AdapterReason.h"
#include "can/CanMessage.h"
#include "can/DeviceLink.h"
#include "can/Protocol.h"
#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "core/Colour.h"

namespace kv4100 {

// Disconnected: the user closed the channel with a double-click on the adapter box.
enum class AdapterState { Closed, Connected, Failed, Disconnected };
// Disconnected: not heard since the user closed the channel.
enum class NodeState { NotSeen, Alive, TimedOut, Disconnected };

// The fill colour of the adapter box and of a board's box: white before the first try, lime
// when working, red on a fault, gray after the user's disconnect.
constexpr Colour ColourOf(AdapterState state) {
    switch (state) {
        case AdapterState::Connected:
            return Colour::Lime;
        case AdapterState::Failed:
            return Colour::Red;
        case AdapterState::Disconnected:
            return Colour::Gray;
        case AdapterState::Closed:
            break;
    }
    return Colour::White;
}
constexpr Colour ColourOf(NodeState state) {
    switch (state) {
        case NodeState::Alive:
            return Colour::Lime;
        case NodeState::TimedOut:
            return Colour::Red;
        case NodeState::Disconnected:
            return Colour::Gray;
        case NodeState::NotSeen:
            break;
    }
    return Colour::White;
}

// The link to the USB CAN adapter and the liveness of the four boards: the adapter-facing steps
// of the 100 ms main tick. It owns no timer; it says which interval the main tick should run at
// and whether it runs at all, and the window applies that after each step.
class CanLink final : public DeviceLink {
  public:
    static constexpr int FastTickMs = 100;
    static constexpr int SlowTickMs = 1000;
    static constexpr std::chrono::milliseconds AliveWindow{3000};
    static constexpr uint32_t SendDelayMicroseconds = 200;

    CanLink(TPCANBasic& adapter, const Clock& clock);

    // Tick step 1-2: true when the local time has reached a later whole second than at the
    // previous tick (the clock set goes out then); remembers this tick's time.
    bool BeginTick();
    // Tick step 3: open the adapter unless it is open.
    void OpenIfNotConnected();
    // Tick step 4: a lost adapter (unplugged, broken) closes the channel.
    void CheckForLostAdapter();
    // Tick step 5: hands every waiting frame to dispatch, in arrival order, with no limit.
    // Returns the number of frames read. Does nothing unless the adapter is connected.
    int Pump(const std::function<void(const CanMessage&)>& dispatch);
    // Tick step 6. Returns true when the main board counts as timed out on this tick.
    bool EvaluateLiveness();

    // Stamps the board whose identifier this is as heard now; the clock broadcast and the record
    // frames count only as signs of the main board (MainBoardHeard), not for its lamp.
    void NoteFrame(uint32_t id);
    // Hands a frame to the adapter; the result is not looked at (the pacing steps repeat).
    void SendFrame(const CanMessage& message) override;
    // Double-click on the adapter box: close while connected, otherwise try again at once.
    void ToggleByUser();
    // Window teardown: close the channel whatever the state.
    void Shutdown();

    AdapterState State() const { return state_; }
    NodeState StateOf(Node node) const { return nodes_[Index(node)].state; }
    Colour AdapterColour() const { return ColourOf(state_); }
    Colour NodeColour(Node node) const { return ColourOf(StateOf(node)); }
    bool AdapterConnected() const override { return state_ == AdapterState::Connected; }
    bool MainBoardAlive() const override { return StateOf(Node::MainBoard) == NodeState::Alive; }
    bool MainBoardHeard() const override;

    bool TickEnabled() const { return tickEnabled_; }
    int TickIntervalMs() const { return tickIntervalMs_; }
    // Hint of the adapter box: why the adapter cannot be opened or was lost while that is so,
    // otherwise the send-delay note once the adapter paces its sent frames.
    QString AdapterHint() const;
    // Why the adapter cannot be opened or was lost, once per reason: empty on later ticks that
    // fail for the same reason. A link that has carried frames since forgets what it reported.
    QString TakeFailureReport();
    // Why the adapter cannot be opened or was lost; empty while it works.
    const QString& Failure() const { return failure_; }
    // The adapter failed to open and its driver says that trying again cannot help.
    bool FailureIsFinal() const {
        return state_ == AdapterState::Failed && reason_ && reason_->FailureIsFinal();
    }

    TPCANHandle Channel() const { return channel_; }

  private:
    struct NodeWatch {
        std::optional<MonoTime> lastSeen;
        NodeState state = NodeState::NotSeen;
    };
    static int Index(Node node) { return static_cast<int>(node); }
    void EnableSendDelay();
    void SetState(AdapterState state, int intervalMs);
    QString DriverReason(TPCANStatus status) const;

    TPCANBasic& adapter_;
    const Clock& clock_;
    const TPCANHandle channel_ = Pcan::FirstUsbChannel;
    const TPCANBaudrate bitrate_ = Pcan::Baud250k;
    AdapterState state_ = AdapterState::Closed;
    std::array<NodeWatch, NodeCount> nodes_{};
    // Any frame the main board sends: its own status, the clock broadcast, the record frames.
    std::optional<MonoTime> mainBoardHeardAt_;
    std::optional<qint64> previousTickSecond_;
    bool tickEnabled_ = true;
    int tickIntervalMs_ = FastTickMs;
    QString adapterHint_;
    const AdapterReason* reason_;  // null: the driver offers no words
    QString failure_;              // empty unless the state is Failed
    QString reportedFailure_;
};

}  // namespace kv4100
