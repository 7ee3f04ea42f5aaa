/*
 * Checks what the main window shows and sends, mostly by driving it step by step without a device.
 * The fixture stops the window's timers, so time passes only where a test says so: Receive()
 * queues a CAN frame at the scripted adapter, and Tick() moves the fake clock on and fires the
 * main timer, upon which the window takes in the queue and updates its widgets. The first tick
 * opens the adapter, which is why many tests spend one before they send a frame. A few tests use
 * real time, real mouse events or a settings file, where the behaviour depends on them.
 */
#include <QEnterEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include "LocalTimeZone.h"
#include "WindowFixture.h"
#include "app/WindowPlacement.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

QList<Shape*> AllShapes(TfrmMain& w) {
    return w.findChildren<Shape*>();
}

// The cell the user sees at a point of the grid, whichever view paints it there.
QModelIndex CellShownAt(QTableWidget& grid, QPoint at) {
    // childAt() returns the deepest widget at the point. Over cells that is the viewport of the
    // view painting them, and its parent is that view.
    QWidget* shown = grid.childAt(at);
    auto* view = shown ? qobject_cast<QAbstractItemView*>(shown->parentWidget()) : nullptr;
    // Points over anything else, such as a scroll bar, give an invalid index.
    if (!view || shown != view->viewport()) {
        return {};
    }
    // Each view counts positions from its own viewport, so the point is converted before the
    // lookup.
    return view->indexAt(shown->mapFrom(&grid, at));
}

TEST(Window, OpensInItsDefinedStartState) {
    WindowFixture fx;
    Ui::TfrmMain& f = fx.F();
    EXPECT_EQ(fx.window->windowTitle(), QStringLiteral("Wendolux Kestrivon4100  V1.0.20612-64"));
    EXPECT_EQ(f.pgMain->currentWidget(), f.tabStatus);
    EXPECT_TRUE(f.lbZeit->text().isEmpty());
    EXPECT_TRUE(f.edServiceDatum->text().isEmpty());
    EXPECT_TRUE(f.edServiceRestAnz->text().isEmpty());
    EXPECT_EQ(f.lstAufz->count(), 0);
    EXPECT_EQ(f.lstAufzK->count(), 0);
    EXPECT_TRUE(f.memLog->toPlainText().isEmpty());
    // The window is not shown here, so isVisible() would be false for every widget; isHidden()
    // tells whether the bar itself was hidden.
    EXPECT_TRUE(f.pgbAufzLoad->isHidden());
    EXPECT_TRUE(f.pgbAufzKLoad->isHidden());
    EXPECT_FALSE(f.spParPrint->isEnabled());
    EXPECT_FALSE(f.spParSave->isEnabled());
    // These fillers stand until the first frame with a value arrives. Other tests use them as
    // proof that a frame changed nothing.
    EXPECT_EQ(f.edDispL->text(), QStringLiteral("-.-."));
    EXPECT_EQ(f.edHeizTemp->text(), QStringLiteral("00.0"));
    EXPECT_EQ(f.edGasSensor->text(), QStringLiteral("0000"));
    EXPECT_EQ(f.edZaehlerSumme->text(), QStringLiteral("00000000"));
    for (Shape* s : AllShapes(*fx.window)) {
        EXPECT_EQ(s->brushColor(), White) << s->objectName().toStdString();
    }
    // The grid lists every parameter by number, name and unit, values still empty.
    EXPECT_EQ(f.grdParam->item(8, 0)->text(), QStringLiteral("8"));
    EXPECT_EQ(f.grdParam->item(8, 1)->text(), QStringLiteral("Sollwert Temperatur für Heizung"));
    EXPECT_EQ(f.grdParam->item(8, 3)->text(), QStringLiteral("°C"));
    EXPECT_TRUE(f.grdParam->item(8, 2)->text().isEmpty());
    // The last row has its number although its parameter has no name.
    EXPECT_EQ(f.grdParam->item(63, 0)->text(), QStringLiteral("63"));
    EXPECT_TRUE(f.grdParam->item(63, 1)->text().isEmpty());
}

TEST(Window, ServiceSwitchOnTheCommandLine) {
    struct Case {
        QStringList args;
        bool service;
    };
    // An argument counts when it equals "service" after hyphens and slashes are dropped anywhere
    // in it and case is ignored: "/-/SeRvIcE" and "ser-vice" match, "service x" does not. The long
    // s in the last case folds to a plain s under Unicode case folding, so it guards against a
    // comparison that folds.
    const Case cases[] = {
        {{"service"}, true},
        {{"SERVICE"}, true},
        {{"-service"}, true},
        {{"--Service"}, true},
        {{"/service"}, true},
        {{"/-/SeRvIcE"}, true},
        {{"ser-vice"}, true},
        {{"services"}, false},
        {{"servic"}, false},
        {{"service x"}, false},
        {{}, false},
        {{"x", "service", "y"}, true},
        {{"service", "service"}, true},
        {{QString::fromUtf8("ſervice")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        WindowFixture fx(c.args);
        Ui::TfrmMain& f = fx.F();
        EXPECT_EQ(fx.window->ServiceMode(), c.service);
        // The log page and the gas sensor group are present in service mode only.
        EXPECT_EQ(f.pgMain->isTabVisible(f.pgMain->indexOf(f.tabLog)), c.service);
        EXPECT_EQ(!f.grpAufzKGassensor->isHidden(), c.service);
        EXPECT_EQ(f.panAufzTop->height(), 156);
        // The panel is 111 px higher when the gas sensor group is shown in it.
        EXPECT_EQ(f.panAufzKTop->height(), c.service ? 330 : 219);
    }
}

TEST(Window, DoLogWritesTimeColonBlankAndText) {
    WindowFixture fx;
    fx.clock.SetLocal(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 7)));
    fx.window->DoLog(QString());
    fx.window->DoLog(QStringLiteral("x"));
    // An empty text still gets its line, with the blank after the colon.
    EXPECT_EQ(fx.F().memLog->toPlainText(), QStringLiteral("09:05:07: \n09:05:07: x"));
}

TEST(Window, StatusBarFollowsTheHintUnderThePointer) {
    WindowFixture fx;
    fx.window->show();
    QStatusBar* bar = fx.F().stBar;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent() delivers the event before it returns, so the status bar can be read on the next
    // line without an event loop.
    QApplication::sendEvent(fx.F().spParLese, &enter);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Lese Parameter aus Kestrivon4100"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(fx.F().spParLese, &leave);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
}

TEST(Window, FirstTickOpensTheAdapterAndBoardsLightUpWhenHeard) {
    WindowFixture fx;
    Ui::TfrmMain& f = fx.F();
    fx.Tick();
    // The adapter lamp tells of the open channel alone; a board's lamp stays white until a frame
    // of that board has come.
    EXPECT_EQ(f.shCANDongle->brushColor(), Lime);
    EXPECT_EQ(f.shHaupt->brushColor(), White);
    EXPECT_EQ(f.lbCANDongle->toolTip(), QStringLiteral("CAN Send-Delay 200µS"));
    // One frame for each of the four lamps checked below; a single byte of payload is enough to
    // count as heard.
    fx.Receive(Frame(0x010, {0}));
    fx.Receive(Frame(0x201, {0}));
    fx.Receive(Frame(0x023, {0}));
    fx.Receive(Frame(0x013, {0}));
    fx.Tick();
    for (Shape* s : {f.shHaupt, f.shDisplay, f.shHeizung, f.shGassensor}) {
        EXPECT_EQ(s->brushColor(), Lime) << s->objectName().toStdString();
    }
    // Unplugged: the adapter box turns red at once, the boards 3 s after their last frame.
    fx.Adapter().statusResult = Pcan::HardwareGone;
    fx.Tick();
    EXPECT_EQ(f.shCANDongle->brushColor(), Red);
    // Without the adapter the main tick slows from 100 ms to one second.
    EXPECT_EQ(fx.window->Timer1().interval(), 1000);
    EXPECT_EQ(f.shHaupt->brushColor(), Lime);
    // The boards were last heard one tick before the unplugging. They are still lime 100 ms after
    // that and red at 100 + 3000 = 3100 ms.
    fx.Tick(3000ms);
    EXPECT_EQ(f.shHaupt->brushColor(), Red);
    EXPECT_EQ(f.shGassensor->brushColor(), Red);
}

TEST(Window, AdapterFailureIsShownAsHintAndStatusAndLoggedOnceUntilItsReasonChanges) {
    WindowFixture fx({QStringLiteral("service")});
    Ui::TfrmMain& f = fx.F();
    const QString reason = QStringLiteral(
        "CAN-Adapter kann nicht geöffnet werden: CAN-Plugin „nosuch“ nicht vorhanden");
    fx.Adapter().initializeResult = 0x1400;
    fx.Adapter().reason = QStringLiteral("CAN-Plugin „nosuch“ nicht vorhanden");
    // Each tick tries and fails with the same reason, yet the log below may hold it only once.
    for (int i = 0; i < 5; ++i) {
        fx.Tick(1000ms);
    }
    EXPECT_EQ(f.shCANDongle->brushColor(), Red);
    EXPECT_EQ(f.lbCANDongle->toolTip(), reason);
    EXPECT_EQ(f.stBar->currentMessage(), reason);
    EXPECT_EQ(f.memLog->toPlainText().count(reason), 1) << f.memLog->toPlainText().toStdString();

    // A new reason is news and gets one more line, again not repeated by the second tick.
    fx.Adapter().reason = QStringLiteral("Kanal belegt");
    fx.Tick(1000ms);
    fx.Tick(1000ms);
    EXPECT_EQ(f.memLog->toPlainText().count(QStringLiteral("Kanal belegt")), 1);
    EXPECT_EQ(f.memLog->toPlainText().count(u'\n'), 1);  // two lines

    // Once opening succeeds, the next tick must take back all three signs of the failure: the
    // colour, the hint and the status message.
    fx.Adapter().initializeResult = Pcan::Ok;
    fx.Tick(1000ms);
    EXPECT_EQ(f.shCANDongle->brushColor(), Lime);
    EXPECT_EQ(f.lbCANDongle->toolTip(), QStringLiteral("CAN Send-Delay 200µS"));
    EXPECT_TRUE(f.stBar->currentMessage().isEmpty());
}

TEST(Window, DoubleClickOnTheAdapterBoxDisconnectsAndReconnects) {
    WindowFixture fx;
    Ui::TfrmMain& f = fx.F();
    fx.Tick();
    fx.Receive(Frame(0x010, {0}));
    fx.Tick();
    QTest::mouseDClick(f.lbCANDongle, Qt::LeftButton);
    EXPECT_FALSE(fx.window->Timer1().isActive());
    // All the boxes turn gray, also those of boards that were never heard and were white until
    // now.
    for (Shape* s : {f.shCANDongle, f.shHaupt, f.shDisplay, f.shHeizung, f.shGassensor}) {
        EXPECT_EQ(s->brushColor(), Gray);
    }
    QTest::mouseDClick(f.lbCANDongle, Qt::LeftButton);
    EXPECT_TRUE(fx.window->Timer1().isActive());
    // Reconnecting starts the timer at the fast pace again.
    EXPECT_EQ(fx.window->Timer1().interval(), 100);
}

// A clock set needs the adapter: without it nothing goes out, and the status line says why
// rather than leaving the click unanswered.
TEST(Window, ClockSetWithoutAdapterSaysWhyInTheStatusLine) {
    const QString notSet = QStringLiteral("Uhr nicht gestellt: CAN-Adapter nicht verbunden");
    // Counts the parameter requests among all frames written so far; setting the clock is done
    // with these.
    const auto clockWrites = [](const ScriptedAdapter& adapter) {
        return std::count_if(adapter.written.begin(), adapter.written.end(),
                             [](const CanMessage& m) { return m.id == Id::ParamRequest; });
    };
    // The first function brings the window into the state in which the button is clicked. The
    // second, where there is one, takes the adapter away after the click, while the clock set is
    // still waiting to be sent.
    const struct {
        const char* what;
        std::function<void(WindowFixture&)> downBeforeClick;
        std::function<void(WindowFixture&)> downAfterClick;
    } cases[] = {
        {"adapter cannot be opened",
         [](WindowFixture& fx) {
             fx.Adapter().initializeResult = 0x1400;
             fx.Tick(1000ms);
         },
         {}},
        {"disconnected by the user",
         [](WindowFixture& fx) {
             fx.Tick();
             DoubleClick(*fx.F().lbCANDongle);
         },
         {}},
        {"unplugged between the click and the next second", [](WindowFixture& fx) { fx.Tick(); },
         [](WindowFixture& fx) {
             fx.Adapter().statusResult = Pcan::HardwareGone;
             fx.Adapter().initializeResult = 0x1400;
             fx.Tick(50ms);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture fx;
        c.downBeforeClick(fx);
        // The failing adapter may have put its own reason into the status line, which must not be
        // mistaken for the answer to the click.
        fx.F().stBar->clearMessage();
        fx.F().spSetZeit->click();
        if (c.downAfterClick) {
            // With the adapter still open at the click there is nothing to complain about yet.
            EXPECT_TRUE(fx.F().stBar->currentMessage().isEmpty());
            c.downAfterClick(fx);
            fx.F().stBar->clearMessage();
        }
        // The second tick shows that the message stays in place, is not logged again and that no
        // late write follows.
        fx.Tick(1000ms);
        fx.Tick(1000ms);
        EXPECT_EQ(fx.F().stBar->currentMessage().toStdString(), notSet.toStdString());
        EXPECT_EQ(clockWrites(fx.Adapter()), 0);
        EXPECT_EQ(fx.F().memLog->toPlainText().count(notSet), 1);
    }

    // With the adapter there the click sends the clock and says nothing of the kind.
    WindowFixture fx;
    fx.Tick();
    fx.F().spSetZeit->click();
    fx.Tick(1000ms);
    // A clock set takes two requests, sent by the time the next second's tick is over.
    EXPECT_EQ(clockWrites(fx.Adapter()), 2);
    EXPECT_NE(fx.F().stBar->currentMessage(), notSet);
}

// The test platform's screen is smaller than the window at the layout's place: the window opens
// wholly on it, and the next time where it was closed, unless that place is on no screen now.
TEST(Window, OpensWhollyOnTheScreenAndWhereItWasClosedUnlessThatIsOnNoScreen) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kv4100.conf"));
    FakeClock clock;
    ScriptedDialogs dialogs;
    QStringList opened;
    // Each call builds a window as a program start would. Only the settings file carries anything
    // from one to the next.
    const auto openWindow = [&] {
        return MakeStoppedWindow(
            [] { return std::make_unique<ScriptedAdapter>(); }, clock, dialogs,
            QLocale(QLocale::German), {}, opened, {},
            [&] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The layout's place reaches to 601 + 756 = 1357 and 293 + 624 = 917 even without a frame. On
    // a screen that holds it the window would not need to be moved, and the first check would
    // prove nothing.
    ASSERT_FALSE(screen.contains(QRect(QPoint(601, 293), QSize(756, 624))))
        << "the test needs a screen the layout's place does not fit on";
    // pos() refers to the outer frame but size() to the inside, and a window not yet shown has no
    // frame to measure, so the assumed one is added.
    const auto frameOf = [](const TfrmMain& w) {
        return QRect(w.pos(), w.size().grownBy(AssumedFrame));
    };

    {
        auto w = openWindow();
        const QRect fresh = frameOf(*w);
        EXPECT_TRUE(screen.contains(fresh))
            << fresh.x() << "," << fresh.y() << " " << fresh.width() << "x" << fresh.height();
        w->show();
        w->move(screen.topLeft() + QPoint(20, 30));
        w->resize(600, 400);
        // Closing is what stores the place; the next block reads it back through a new window.
        w->close();
    }
    {
        auto w = openWindow();
        EXPECT_EQ(w->pos(), screen.topLeft() + QPoint(20, 30));
        EXPECT_EQ(w->size(), QSize(600, 400));
        EXPECT_FALSE(w->isMaximized());
        w->show();
        // Maximized only after being shown at its normal place, so that both the state and the
        // place beneath it are there to be stored.
        w->showMaximized();
        w->close();
    }
    {
        // Closed maximized: maximized again, over the place it had before.
        auto w = openWindow();
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        // Before it is shown the window still has its normal size, which is the one it returns to
        // from maximized.
        EXPECT_EQ(w->size(), QSize(600, 400));
    }
    // Each temporary settings object writes its change to the file when it is destroyed, at the
    // end of its line, before the next window reads it. The maximized state of the last close is
    // cleared so that the place alone decides.
    QSettings(file, QSettings::IniFormat).setValue("window/position", QPoint(5000, 4000));
    QSettings(file, QSettings::IniFormat).setValue("window/maximized", false);
    {
        // A monitor unplugged since: the layout's place, fitted, with the size it had.
        auto w = openWindow();
        EXPECT_EQ(w->size(), QSize(600, 400));
        EXPECT_EQ(frameOf(*w),
                  FitOnScreens(QRect(QPoint(601, 293), QSize(600, 400).grownBy(AssumedFrame)),
                               {screen}, screen));
        EXPECT_TRUE(screen.contains(frameOf(*w)));
    }
}

// `comma` tells the check which decimal sign the window's region uses.
struct StatusCase {
    const char* what;
    CanMessage frame;
    std::function<void(Ui::TfrmMain&, bool comma)> check;
};

TEST(Window, StatusFramesShowAsTextsAndColoursInBothDecimalRegions) {
    const auto text = [](QLineEdit* e) { return e->text(); };
    // In a digit frame the third and fourth bytes are the characters and the second holds the
    // dots: 0x03 with '1' and '0' gives "1.0.", 0x02 with '4' and '2' gives "4.2 ". A missing dot
    // and a zero character each show as a blank, so the field keeps its four places and 0x41 alone
    // gives "  A ".
    const StatusCase cases[] = {
        {"display digits left", Frame(0x204, {0, 0x03, 0x31, 0x30}),
         [&](Ui::TfrmMain& f, bool) { EXPECT_EQ(text(f.edDispL), "1.0."); }},
        {"display digits middle", Frame(0x202, {0, 0x00, 0x00, 0x41}),
         [&](Ui::TfrmMain& f, bool) { EXPECT_EQ(text(f.edDispM), "  A "); }},
        {"display digits right", Frame(0x206, {0, 0x02, 0x34, 0x32}),
         [&](Ui::TfrmMain& f, bool) { EXPECT_EQ(text(f.edDispR), "4.2 "); }},
        {"display lamps", Frame(0x200, {0, 1, 1}),
         [](Ui::TfrmMain& f, bool) {
             EXPECT_EQ(f.shDispHeiz->brushColor(), White);
             // The gas lamp is mixed from the last two bytes: the first of them alone gives red,
             // the second alone lime, both together yellow.
             EXPECT_EQ(f.shDispGas->brushColor(), Yellow);
         }},
        {"gas lamp red", Frame(0x200, {1, 1, 0}),
         [](Ui::TfrmMain& f, bool) {
             EXPECT_EQ(f.shDispHeiz->brushColor(), Lime);
             EXPECT_EQ(f.shDispGas->brushColor(), Red);
         }},
        {"gas lamp lime", Frame(0x200, {0, 0, 1}),
         [](Ui::TfrmMain& f, bool) { EXPECT_EQ(f.shDispGas->brushColor(), Lime); }},
        {"heater 25.3", Frame(0x021, {0xFD, 0x00, 0x1B}),
         [&](Ui::TfrmMain& f, bool comma) {
             // The first two bytes are tenths of a degree, low byte first: 0xFD, 0x00 is 253,
             // shown as 25.3. A whole number loses its decimal place, so 250 shows as 25.
             EXPECT_EQ(text(f.edHeizTemp), comma ? "25,3" : "25.3");
             // 0x1B is 11011 in binary: bit 2 is the only clear one of the five, and all five
             // lamps are lime.
             EXPECT_EQ(f.shHeiz1->brushColor(), Lime);
             EXPECT_EQ(f.shHeiz2->brushColor(), Lime);
             EXPECT_EQ(f.shHeiz3->brushColor(), Lime);  // bit 2 clear: start phase complete
             EXPECT_EQ(f.shHeiz4->brushColor(), Lime);
             EXPECT_EQ(f.shHeiz5->brushColor(), Lime);
         }},
        {"heater 0 with only bit 2", Frame(0x021, {0x00, 0x00, 0x04}),
         [&](Ui::TfrmMain& f, bool) {
             EXPECT_EQ(text(f.edHeizTemp), "0");
             EXPECT_EQ(f.shHeiz1->brushColor(), White);
             // The second lamp has no neutral colour: with its bit clear it is red, where the
             // first, fourth and fifth just go white.
             EXPECT_EQ(f.shHeiz2->brushColor(), Red);
             EXPECT_EQ(f.shHeiz3->brushColor(), White);
             EXPECT_EQ(f.shHeiz4->brushColor(), White);
             EXPECT_EQ(f.shHeiz5->brushColor(), White);
         }},
        {"heater 25", Frame(0x021, {250, 0, 0}),
         [&](Ui::TfrmMain& f, bool) { EXPECT_EQ(text(f.edHeizTemp), "25"); }},
        {"gas sensor", Frame(0x011, {0x10, 0x27, 0xE8, 0x03, 0x05, 0x00, 0x07, 0x03}),
         [&](Ui::TfrmMain& f, bool comma) {
             // Words come low byte first: 0x10, 0x27 is 0x2710 = 10000 and 0xE8, 0x03 is 0x03E8 =
             // 1000. The current is in tenths, so 5 shows as 0.5.
             EXPECT_EQ(text(f.edGasSensor), "10000");
             EXPECT_EQ(text(f.edGasVRef), "1000");
             EXPECT_EQ(text(f.edGasStrom), comma ? "0,5" : "0.5");
             EXPECT_EQ(text(f.edGasID), "7");
             for (Shape* s : {f.shGas1, f.shGas2, f.shGas3, f.shGas4, f.shGas5, f.shGas6}) {
                 // The last byte is 0x03 here and its complement 0xFC in the next case. Lamps 3 to
                 // 6 are lime with their bits clear, as those bits report errors.
                 EXPECT_EQ(s->brushColor(), Lime) << s->objectName().toStdString();
             }
             EXPECT_EQ(f.shGas7->brushColor(), White);
             EXPECT_EQ(f.shGas8->brushColor(), White);
         }},
        {"gas sensor errors", Frame(0x011, {0, 0, 0, 0, 0x7B, 0, 0, 0xFC}),
         [&](Ui::TfrmMain& f, bool comma) {
             // 0x7B is 123 tenths. The lamps are checked against the opposite colours of the case
             // before.
             EXPECT_EQ(text(f.edGasStrom), comma ? "12,3" : "12.3");
             EXPECT_EQ(f.shGas1->brushColor(), White);
             EXPECT_EQ(f.shGas2->brushColor(), Red);
             EXPECT_EQ(f.shGas3->brushColor(), Red);
             EXPECT_EQ(f.shGas6->brushColor(), Red);
             EXPECT_EQ(f.shGas7->brushColor(), Lime);
             EXPECT_EQ(f.shGas8->brushColor(), Lime);
         }},
        {"clock", Frame(0x104, {0x15, 0x06, 0x24, 0, 0x45, 0x30, 0x13, 0}),
         [](Ui::TfrmMain& f, bool) { EXPECT_EQ(f.lbZeit->text(), "15.06.2024 13:30:45"); }},
    };
    // Each case runs in a new window under both regions, so no value left by an earlier frame can
    // satisfy a check.
    for (const bool comma : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (comma ? " (comma)" : " (point)"));
            WindowFixture fx({}, comma ? QLocale(QLocale::German) : QLocale(QLocale::English));
            fx.Tick();
            fx.Receive(c.frame);
            fx.Tick();
            c.check(fx.F(), comma);
        }
    }
}

TEST(Window, ClockBroadcastThatIsNoDateKeepsThePreviousCaption) {
    WindowFixture fx;
    fx.Tick();
    // The bytes hold decimal digits: day, month, year, an unused byte, then second, minute, hour.
    // The next two frames carry 31 April and minute 60. All three arrive in the same tick, and the
    // first has to remain.
    fx.Receive(Frame(0x104, {0x15, 0x06, 0x24, 0, 0x45, 0x30, 0x13, 0}));
    fx.Receive(Frame(0x104, {0x31, 0x04, 0x24, 0, 0x45, 0x30, 0x13, 0}));
    fx.Receive(Frame(0x104, {0x15, 0x06, 0x24, 0, 0x45, 0x60, 0x13, 0}));
    fx.Tick();
    EXPECT_EQ(fx.F().lbZeit->text(), QStringLiteral("15.06.2024 13:30:45"));
}

TEST(Window, ClockCaptionShowsTheDeviceDigitsInTheNightTheClocksGoForward) {
    // Must be set before the window is built. In this zone the clocks jump from 02:00 to 03:00 on
    // that night, so 02:30 does not exist as local time and a conversion through it would change
    // the digits.
    const ScopedLocalTimeZone berlin("Europe/Berlin");
    WindowFixture fx;
    fx.Tick();
    fx.Receive(Frame(0x104, {0x31, 0x03, 0x24, 0, 0x00, 0x30, 0x02, 0}));
    fx.Tick();
    EXPECT_EQ(fx.F().lbZeit->text(), QStringLiteral("31.03.2024 02:30:00"));
}

TEST(Window, MainTickLeavesTheCountdownRunningUntilTheAdapterChangesThePace) {
    WindowFixture fx;
    QTimer& timer = fx.window->Timer1();
    fx.Tick();
    // The fixture stopped the timer, so it is started here to have a real countdown. No event loop
    // runs during the sleeps, hence it cannot fire by itself.
    timer.start();
    QThread::msleep(60);
    fx.Tick();
    EXPECT_EQ(timer.interval(), 100);
    // After 60 of 100 ms about 40 are left; a tick that started the timer anew would bring it back
    // to about 100.
    EXPECT_LT(timer.remainingTime(), 60) << "the tick restarted its own countdown";
    // Unplugged: the tick slows to once a second, counted from this tick.
    fx.Adapter().statusResult = Pcan::HardwareGone;
    fx.Tick();
    EXPECT_EQ(timer.interval(), 1000);
    // The change of pace is the one case that starts the countdown anew, so nearly the full second
    // is left.
    EXPECT_GT(timer.remainingTime(), 900);
    QThread::msleep(200);
    fx.Tick();
    // After another 200 ms about 800 are left: a further tick without the adapter must not start
    // the second again.
    EXPECT_LT(timer.remainingTime(), 900);
}

TEST(Window, ParameterGridKeepsNumberAndNameInViewAndOutOfTheSelection) {
    WindowFixture fx({"service"});
    Ui::TfrmMain& f = fx.F();
    // Narrow enough that the columns need scrolling, which is the situation under test.
    fx.window->resize(520, fx.window->height());
    f.pgMain->setCurrentWidget(f.tabParam);
    fx.window->show();
    QTableWidget& grid = *f.grdParam;
    QScrollBar& sideways = *grid.horizontalScrollBar();
    ASSERT_GT(sideways.maximum(), 0) << "the grid must be narrower than its columns";
    sideways.setValue(sideways.maximum());

    // Points are given in the grid's own coordinates, and its viewport begins below the header.
    // The way to row 8 assumes rows of equal height.
    const QPoint row0 = grid.viewport()->geometry().topLeft() + QPoint(5, 5);
    const QPoint row8 = row0 + QPoint(0, grid.rowHeight(0) * 8);
    const int fixedWidth = grid.columnWidth(0) + grid.columnWidth(1);
    // The grid is scrolled fully to the right here, and number and name must still be seen at the
    // left edge.
    EXPECT_EQ(CellShownAt(grid, row0).data().toString().toStdString(), "0");
    EXPECT_EQ(
        CellShownAt(grid, row0 + QPoint(grid.columnWidth(0), 0)).data().toString().toStdString(),
        "Stückzähler 1");
    // A value scrolled into view comes out beside the fixed columns, not under them.
    grid.scrollTo(grid.model()->index(8, 2));
    EXPECT_GE(grid.columnViewportPosition(2), fixedWidth);
    EXPECT_EQ(CellShownAt(grid, row8 + QPoint(fixedWidth, 0)), grid.model()->index(8, 2));

    // A click selects the row's value and unit only; a click on a fixed cell selects nothing,
    // and a double click there is the grid's double click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.viewport()->mapFrom(&grid, row8 + QPoint(fixedWidth + 5, 0)));
    QList<int> columns;
    for (const QModelIndex& index : grid.selectionModel()->selectedIndexes()) {
        EXPECT_EQ(index.row(), 8);
        columns << index.column();
    }
    // selectedIndexes() promises no order.
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, QList<int>({2, 3}));
    QSignalSpy selectionChanges(&grid, &QTableWidget::itemSelectionChanged);
    grid.selectRow(5);
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 2);
    // Leaving the fixed columns out of the selection must not show as a second change.
    EXPECT_EQ(selectionChanges.size(), 1);
    QWidget* fixedCells = grid.childAt(row0);
    // The fixed cells are painted by a widget of their own lying over the grid, so clicks on them
    // have to be sent there and not to the viewport.
    ASSERT_NE(fixedCells, grid.viewport());
    QSignalSpy doubleClicks(&grid, &QTableWidget::cellDoubleClicked);
    QTest::mouseClick(fixedCells, Qt::LeftButton, {}, fixedCells->mapFrom(&grid, row8));
    // Row 8 was clicked, but row 5 stays selected.
    EXPECT_EQ(grid.selectedRanges().first().topRow(), 5);
    QTest::mouseDClick(fixedCells, Qt::LeftButton, {}, fixedCells->mapFrom(&grid, row8));
    // The spy has listened since before the single click, so this also shows that the single click
    // raised no double click.
    ASSERT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(doubleClicks.first().first().toInt(), 8);
}

TEST(Window, PulseLampIsLitUntilTheNextTick) {
    WindowFixture fx;
    fx.Tick();
    fx.Receive(Frame(0x210, {1}));
    fx.Tick();
    EXPECT_EQ(fx.F().shDispPuls->brushColor(), Lime);
    // No further pulse frame has come, so the lamp goes out within one tick.
    fx.Tick();
    EXPECT_EQ(fx.F().shDispPuls->brushColor(), White);
}

TEST(Window, NodeFramesWithoutPayloadChangeNothingButTheirBoard) {
    WindowFixture fx;
    Ui::TfrmMain& f = fx.F();
    fx.Tick();
    // The first two frames carry bytes that would read as 25.3 degrees and 10000 under the ids
    // 0x021 and 0x011. Under these ids they may only light their board's lamp.
    fx.Receive(Frame(0x023, {0xFD, 0x00, 0x1F}));
    fx.Receive(Frame(0x013, {0x10, 0x27, 0, 0, 0, 0, 0, 0}));
    // A reply holds the value in four bytes and then the index in two, low byte first. Index 64 is
    // one past the last row, 63.
    fx.Receive(Frame(0x103, {1, 0, 0, 0, 0x40, 0x00}));  // index 64
    fx.Receive(Frame(0x021, {0xFD, 0x00}));              // short heater frame
    fx.Receive(Frame(0x103, {5, 0, 0, 0, 8}));           // short reply
    // The frame type is not looked at: this extended frame is a complete reply for parameter 8 and
    // is taken, with 253 shown as 25,3 in the German region.
    fx.Receive(Frame(0x103, {0xFD, 0, 0, 0, 8, 0, 0, 0}, FrameType::Extended));
    fx.Tick();
    EXPECT_EQ(f.edHeizTemp->text(), QStringLiteral("00.0"));
    EXPECT_EQ(f.edGasSensor->text(), QStringLiteral("0000"));
    EXPECT_EQ(f.shHeizung->brushColor(), Lime);
    EXPECT_EQ(f.shGassensor->brushColor(), Lime);
    EXPECT_EQ(f.shHaupt->brushColor(), Lime);
    EXPECT_EQ(f.grdParam->item(8, 2)->text(), QStringLiteral("25,3"));  // the extended 0x103
    // The reply for index 64 must not end up in the last row either.
    EXPECT_TRUE(f.grdParam->item(64 - 1, 2)->text().isEmpty());
}

}  // namespace
}  // namespace kv4100
