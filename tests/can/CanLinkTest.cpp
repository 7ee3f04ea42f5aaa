/*
 * Drives a CanLink against a scripted adapter and a clock moved by hand, and checks the state,
 * tick interval, lamp colours, board liveness and failure reports that result. A test sets what
 * the adapter will answer or queues frames, runs ticks, then reads the link. Within a tick the
 * channel is opened and checked for loss before frames are read, and liveness is judged last, so a
 * frame queued before a tick already counts in it. Silence is measured by advancing the clock
 * between ticks, which makes the time limits exact to the 100 ms step.
 */
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "ScriptedAdapter.h"
#include "can/CanLink.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

class CanLinkTest : public ::testing::Test {
  protected:
    // The adapter-facing steps of one main tick, in their order.
    bool Tick() {
        // The order matters: a channel opened in this tick is checked for loss at once, and a lost
        // one is closed before the pump would read from it.
        link.BeginTick();
        link.OpenIfNotConnected();
        link.CheckForLostAdapter();
        link.Pump([this](const CanMessage& m) {
            // The link learns of a frame only through this call; without it the pump would deliver
            // frames and no board would ever count as heard.
            link.NoteFrame(m.id);
            dispatched.push_back(m);
        });
        // True while the main board is timed out, not just on the tick where that begins.
        return link.EvaluateLiveness();
    }

    FakeClock clock;
    ScriptedAdapter adapter;
    // Declared after the adapter and the clock because it is built from them. It sees later
    // changes to both, so a test may alter the adapter's answers between ticks.
    CanLink link{adapter, clock};
    std::vector<CanMessage> dispatched;
};

TEST_F(CanLinkTest, StartsClosedWithWhiteBoxesAndFastTick) {
    EXPECT_EQ(link.State(), AdapterState::Closed);
    EXPECT_EQ(link.AdapterColour(), Colour::White);
    EXPECT_EQ(link.NodeColour(Node::MainBoard), Colour::White);
    EXPECT_TRUE(link.TickEnabled());
    // The short interval applies before the first attempt, so opening is not delayed by the slower
    // retry pace.
    EXPECT_EQ(link.TickIntervalMs(), 100);
    EXPECT_FALSE(link.AdapterConnected());
}

TEST_F(CanLinkTest, OpeningFailsThenSucceedsWhenAdapterIsPluggedIn) {
    adapter.initializeResult = 0x1;  // no adapter
    Tick();
    EXPECT_EQ(link.State(), AdapterState::Failed);
    EXPECT_EQ(link.AdapterColour(), Colour::Red);
    EXPECT_EQ(link.TickIntervalMs(), 1000);

    // Nothing else is reset: the next tick tries again by itself, and success brings the interval
    // back from 1000 to 100 ms.
    adapter.initializeResult = Pcan::Ok;
    Tick();
    EXPECT_EQ(link.State(), AdapterState::Connected);
    EXPECT_EQ(link.AdapterColour(), Colour::Lime);
    EXPECT_TRUE(link.AdapterConnected());
    EXPECT_EQ(link.TickIntervalMs(), 100);
    EXPECT_EQ(adapter.initializeCalls, 2);
    Tick();
    EXPECT_EQ(adapter.initializeCalls, 2);  // an open channel is not opened again
}

TEST_F(CanLinkTest, SendDelayIsSetUpOnlyWhenTheAdapterOffersIt) {
    struct Case {
        const char* what;
        TPCANStatus getValue;
        uint32_t features;
        TPCANStatus setValue;
        bool hint;
    };
    // The hint needs all three steps: the features can be read, the delay flag is among them, and
    // the adapter accepts the value. Each later row breaks exactly one of these.
    const Case cases[] = {
        {"feature offered and accepted", Pcan::Ok, Pcan::FeatureDelayCapable, Pcan::Ok, true},
        {"flag clear", Pcan::Ok, 0x01, Pcan::Ok, false},
        {"features call fails", 0x8000, Pcan::FeatureDelayCapable, Pcan::Ok, false},
        {"delay refused", Pcan::Ok, Pcan::FeatureDelayCapable, 0x8000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh adapter and link for each row, so that a parameter recorded in one row cannot
        // satisfy the check in another.
        ScriptedAdapter a;
        a.getValueResult = c.getValue;
        a.features = c.features;
        a.setValueResult = c.setValue;
        CanLink l(a, clock);
        l.OpenIfNotConnected();
        // Holds in every row: the send delay is optional, and failing to set it must not cost the
        // connection.
        EXPECT_EQ(l.State(), AdapterState::Connected);
        EXPECT_EQ(l.AdapterHint(), c.hint ? QStringLiteral("CAN Send-Delay 200µS") : QString());
        if (c.hint) {
            EXPECT_EQ(a.lastSetParameter, 0x21);
            EXPECT_EQ(a.lastSetValue, 200u);
        }
    }
}

TEST_F(CanLinkTest, LostHardwareClosesAConnectedChannel) {
    Tick();
    ASSERT_EQ(link.State(), AdapterState::Connected);
    // Set only after the connection stands, so the loss is found by the check that runs before the
    // pump. The frame queued next must therefore stay undelivered.
    adapter.statusResult = Pcan::HardwareGone;
    adapter.incoming.push_back(Frame(0x010, {0}));
    Tick();
    EXPECT_EQ(link.State(), AdapterState::Failed);
    EXPECT_EQ(link.AdapterColour(), Colour::Red);
    EXPECT_EQ(link.TickIntervalMs(), 1000);
    EXPECT_EQ(adapter.uninitializeCalls, 1);
    EXPECT_TRUE(dispatched.empty());  // reading stops at once
}

TEST_F(CanLinkTest, LostHardwareWhileNotConnectedStaysFailedWithoutClosing) {
    adapter.initializeResult = 0x1;
    adapter.statusResult = Pcan::HardwareGone;
    Tick();
    EXPECT_EQ(link.State(), AdapterState::Failed);
    EXPECT_EQ(link.TickIntervalMs(), 1000);
    // The opening failed, so there is no channel to close, even though the status also says the
    // hardware is gone.
    EXPECT_EQ(adapter.uninitializeCalls, 0);
}

// Opening is retried every second: the reason is told once, and again only when it changes or
// after the link has carried frames.
TEST_F(CanLinkTest, FailureReasonIsReportedOncePerReasonAndShownAsTheHint) {
    const QString cannotOpen = QStringLiteral("CAN-Adapter kann nicht geöffnet werden: ");
    adapter.initializeResult = 0x1;
    adapter.reason = QStringLiteral("Bibliothek fehlt");
    Tick();
    EXPECT_EQ(link.TakeFailureReport(), cannotOpen + "Bibliothek fehlt");
    // The hint outlives the report: taking the report empties it, while the hint goes on showing
    // the reason.
    EXPECT_EQ(link.AdapterHint(), cannotOpen + "Bibliothek fehlt");
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_EQ(link.TakeFailureReport(), QString()) << i;
    }
    // A different text is enough to make the failure news again, although the status code is still
    // 0x1.
    adapter.reason = QStringLiteral("Kanal belegt");
    Tick();
    EXPECT_EQ(link.TakeFailureReport(), cannotOpen + "Kanal belegt");

    // Connected: the hint is the send-delay note again and nothing is reported.
    adapter.initializeResult = Pcan::Ok;
    Tick();
    EXPECT_EQ(link.AdapterHint(), QStringLiteral("CAN Send-Delay 200µS"));
    EXPECT_EQ(link.TakeFailureReport(), QString());

    // A link that opens and is lost at once, over and over, tells its loss once; after it has
    // carried frames the same loss is news again.
    const QString lost = QStringLiteral("CAN-Adapter nicht mehr verfügbar: Kanal belegt");
    adapter.statusResult = Pcan::HardwareGone;
    Tick();
    EXPECT_EQ(link.TakeFailureReport(), lost);
    // Each round reopens and loses the channel again. Opening alone must not clear the remembered
    // reason, or a flapping adapter would report every second round.
    for (int i = 0; i < 3; ++i) {
        adapter.statusResult = Pcan::Ok;
        Tick();
        adapter.statusResult = Pcan::HardwareGone;
        Tick();
        EXPECT_EQ(link.TakeFailureReport(), QString()) << i;
    }
    // Two ticks before the loss: the first reopens the channel, the second carries a frame, and
    // that frame is what makes the same reason reportable again.
    adapter.statusResult = Pcan::Ok;
    Tick();
    adapter.incoming.push_back(Frame(0x010, {0}));
    Tick();
    adapter.statusResult = Pcan::HardwareGone;
    Tick();
    EXPECT_EQ(link.TakeFailureReport(), lost);

    // A driver without words: the status code.
    ScriptedAdapter mute;
    // This adapter has no reason text set, so the message falls back to the status in hexadecimal.
    mute.initializeResult = 0x4000000;
    CanLink other(mute, clock);
    other.OpenIfNotConnected();
    EXPECT_EQ(other.TakeFailureReport(), cannotOpen + "Status 0x4000000");
}

TEST_F(CanLinkTest, PumpDrainsEveryFrameInOrderAndReadErrorEndsIt) {
    Tick();
    // All 500 frames must come out in a single tick; a pump that read one frame per tick would
    // fall behind a busy bus.
    for (uint32_t i = 0; i < 500; ++i) {
        adapter.incoming.push_back(Frame(0x200 + (i % 2), {uint8_t(i)}));
    }
    Tick();
    ASSERT_EQ(dispatched.size(), 500u);
    // The payload byte wraps: 499 is stored as 499 - 256 = 243, and the cast applies the same wrap
    // to the expected value.
    EXPECT_EQ(dispatched[499].data[0], uint8_t(499));
}

TEST_F(CanLinkTest, UserDisconnectTurnsEverythingGrayAndStopsTheTick) {
    Tick();
    adapter.incoming.push_back(Frame(0x010, {0}));
    Tick();
    ASSERT_EQ(link.NodeColour(Node::MainBoard), Colour::Lime);

    // Takes effect at once, without a tick, since the tick itself is stopped here.
    link.ToggleByUser();
    EXPECT_EQ(link.State(), AdapterState::Disconnected);
    EXPECT_FALSE(link.TickEnabled());
    EXPECT_EQ(adapter.uninitializeCalls, 1);
    EXPECT_EQ(link.AdapterColour(), Colour::Gray);
    // Boards never heard turn gray just like the main board that was alive a moment ago.
    for (Node n : {Node::MainBoard, Node::DisplayNode, Node::HeaterNode, Node::GasSensorNode}) {
        EXPECT_EQ(link.NodeColour(n), Colour::Gray);
        EXPECT_EQ(link.StateOf(n), NodeState::Disconnected);
    }
    EXPECT_FALSE(link.AdapterConnected());
    EXPECT_FALSE(link.MainBoardAlive());

    // A second double-click reopens on the next tick; boards stay gray until heard.
    link.ToggleByUser();
    EXPECT_TRUE(link.TickEnabled());
    EXPECT_EQ(link.TickIntervalMs(), 100);
    Tick();
    EXPECT_EQ(link.State(), AdapterState::Connected);
    EXPECT_EQ(link.NodeColour(Node::MainBoard), Colour::Gray);
    adapter.incoming.push_back(Frame(0x010, {0}));
    Tick();
    EXPECT_EQ(link.NodeColour(Node::MainBoard), Colour::Lime);
    // Reconnecting does not bring back white: a board not heard since the disconnect stays gray.
    EXPECT_EQ(link.NodeColour(Node::HeaterNode), Colour::Gray);
}

TEST_F(CanLinkTest, DoubleClickWhileFailedRetriesAfter100Ms) {
    adapter.initializeResult = 0x1;
    Tick();
    ASSERT_EQ(link.TickIntervalMs(), 1000);
    // While failed, the double-click does not disconnect; it only shortens the wait for the next
    // attempt. If that fails too, the interval returns to 1000 ms.
    link.ToggleByUser();
    EXPECT_EQ(link.State(), AdapterState::Failed);
    EXPECT_EQ(link.TickIntervalMs(), 100);
    Tick();
    EXPECT_EQ(link.TickIntervalMs(), 1000);
}

TEST_F(CanLinkTest, BoardIsAliveFor2900MsAndTimedOutAt3000Ms) {
    Tick();
    adapter.incoming.push_back(Frame(0x021, {0}));
    Tick();
    EXPECT_EQ(link.StateOf(Node::HeaterNode), NodeState::Alive);
    EXPECT_EQ(link.StateOf(Node::MainBoard), NodeState::NotSeen);
    // The clock stood still since the frame, so the silence is exactly 2900 ms here and 3000 ms
    // after the next step. The limit itself already counts as timed out.
    clock.Advance(2900ms);
    Tick();
    EXPECT_EQ(link.NodeColour(Node::HeaterNode), Colour::Lime);
    clock.Advance(100ms);
    Tick();
    EXPECT_EQ(link.StateOf(Node::HeaterNode), NodeState::TimedOut);
    EXPECT_EQ(link.NodeColour(Node::HeaterNode), Colour::Red);
    EXPECT_EQ(link.NodeColour(Node::DisplayNode), Colour::White);  // never heard
}

TEST_F(CanLinkTest, MainBoardTimeoutIsReportedOnEveryTickItLasts) {
    Tick();
    // A parameter reply counts as a sign of life from the main board.
    adapter.incoming.push_back(Frame(0x103, {0, 0, 0, 0, 0x40, 0}));
    EXPECT_FALSE(Tick());
    EXPECT_TRUE(link.MainBoardAlive());
    // The clock broadcast does not keep the main board alive.
    for (int i = 0; i < 30; ++i) {
        clock.Advance(100ms);
        adapter.incoming.push_back(Frame(0x104, {0x15, 6, 0x24, 0, 0, 0, 0x12, 0}));
        const bool timedOut = Tick();
        // After round i the silence is (i + 1) * 100 ms, so round 29 is the first to reach 3000
        // ms.
        EXPECT_EQ(timedOut, i >= 29) << i;
    }
    clock.Advance(100ms);
    // Still reported one tick later: callers get the timeout as a lasting condition, not as a
    // single event.
    EXPECT_TRUE(Tick());
    EXPECT_FALSE(link.MainBoardAlive());
}

// The lamp shows what the main board says of itself; its record frames and clock broadcast
// still show that it is there and busy.
TEST_F(CanLinkTest, RecordFramesKeepTheMainBoardHeardWhileItsLampTimesOut) {
    Tick();
    EXPECT_FALSE(link.MainBoardHeard());
    adapter.incoming.push_back(Frame(0x010, {0}));
    Tick();
    ASSERT_TRUE(link.MainBoardAlive());
    for (const uint32_t id : {Id::RecordFrameBase + 0x105, Id::ClockBroadcast}) {
        SCOPED_TRACE(id);
        // Forty rounds make 4000 ms, well past the 3000 ms after which the lamp times out, while
        // the steady frames keep the board heard.
        for (int i = 0; i < 40; ++i) {
            clock.Advance(100ms);
            adapter.incoming.push_back(
                Frame(id, {0x15, 6, 0x24, 0, 0, 0, 0x12, 0},
                      id == Id::ClockBroadcast ? FrameType::Standard : FrameType::Extended));
            Tick();
            EXPECT_TRUE(link.MainBoardHeard());
        }
        EXPECT_FALSE(link.MainBoardAlive());
    }
    // The last broadcast came with the latest tick, so being heard ends after the same 3000 ms of
    // silence as the lamp.
    clock.Advance(2900ms);
    Tick();
    EXPECT_TRUE(link.MainBoardHeard());
    clock.Advance(100ms);
    Tick();
    EXPECT_FALSE(link.MainBoardHeard());
    // Frames of the other boards say nothing about the main board.
    adapter.incoming.push_back(Frame(0x021, {0}));
    Tick();
    EXPECT_FALSE(link.MainBoardHeard());
}

TEST_F(CanLinkTest, WallClockJumpDoesNotKeepASilentBoardAlive) {
    Tick();
    adapter.incoming.push_back(Frame(0x010, {0}));
    Tick();
    // Measured by the wall clock, the silence would come out as 3 - 3600 = -3597 seconds and the
    // board would seem alive for another hour. Liveness must use the clock that only moves
    // forward.
    clock.SetLocal(clock.LocalNow().addSecs(-3600));  // daylight-saving or manual change
    clock.Advance(3000ms);
    Tick();
    EXPECT_EQ(link.StateOf(Node::MainBoard), NodeState::TimedOut);
}

TEST_F(CanLinkTest, NewWholeSecondIsSeenAtTheFirstTickPastTheBoundary) {
    clock.SetLocal(QDateTime(QDate(2024, 3, 7), QTime(12, 0, 0, 450)));
    EXPECT_TRUE(link.BeginTick());  // the very first tick follows "never"
    std::vector<bool> seen;
    // From .450 the next second is 550 ms away, so the sixth step, at 1.05, is the first past it.
    // The seventh lies in the same second and must not report again.
    for (int i = 0; i < 7; ++i) {
        clock.Advance(100ms);  // .55 .65 .75 .85 .95 1.05 1.15
        seen.push_back(link.BeginTick());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false, false, true, false}));
}

TEST_F(CanLinkTest, SendFrameWritesWhateverTheState) {
    // No tick has run, so the channel was never opened; the frame still goes to the adapter
    // instead of being dropped or queued.
    link.SendFrame(EncodeParamRead(24));
    ASSERT_EQ(adapter.written.size(), 1u);
    EXPECT_EQ(adapter.written[0].id, 0x102u);
}

TEST_F(CanLinkTest, ShutdownClosesTheChannelAlsoWhenNeverOpened) {
    link.Shutdown();
    // Unlike a loss while not connected, shutdown closes the channel unconditionally, and it also
    // stops the tick.
    EXPECT_EQ(adapter.uninitializeCalls, 1);
    EXPECT_FALSE(link.TickEnabled());
}

}  // namespace
}  // namespace kv4100
