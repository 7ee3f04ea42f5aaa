/*
 * Checks that the main window can be worked from the keyboard and read by a screen reader. The
 * accessibility tests compare the names Qt's accessibility interface gives for controls and lamps;
 * the keyboard tests send key presses and then look at the focus, the prompts opened or the state
 * of the window's parts. They drive either a WindowFixture or the local ServiceWindow, which adds
 * an archive in a temporary folder. Tests that send keys first show the window and wait until it
 * is active, as the application has no focus widget without an active window.
 */
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "WindowFixture.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// A widget without an accessible interface gives an empty string, just like one without a name, so
// callers need only one check.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(widget);
    return shown ? shown->text(QAccessible::Name) : QString();
}

// A control a user operates or reads, not a part another control is made of (a header, a
// viewport, a scroll bar, the edit inside a date field).
bool IsControl(QWidget* widget) {
    // The walk starts at the parent, so a list or a date field itself still counts and only what
    // lies inside it is dropped. The line edit of a spin box, for instance, meets QAbstractSpinBox
    // on the way up and gives false.
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTabBar*>(p)) {
            return false;
        }
    }
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QProgressBar*>(widget) ||
           qobject_cast<Shape*>(widget);
}

// Brings a label's text to the form of an accessible name: "&Temperatur:" becomes "Temperatur".
// One colon at the end goes; colons inside the text stay.
QString Caption(const QLabel& label) {
    QString text = label.text();
    text.remove(u'&');
    if (text.endsWith(u':')) {
        text.chop(1);
    }
    return text;
}

// The window in service mode with every page, the archive's too.
struct ServiceWindow {
    ServiceWindow() {
        // Made in the constructor's body, when the members that both factories reach through
        // `this` already exist. The adapter is handed over as a unique_ptr, so only a raw pointer
        // stays behind for the test.
        window = MakeStoppedWindow(
            [this] {
                auto scripted = std::make_unique<ScriptedAdapter>();
                adapter = scripted.get();
                return scripted;
            },
            clock, dialogs, QLocale(QLocale::German), {QStringLiteral("service")}, opened,
            [this] {
                return std::make_unique<SqliteArchive>(dir.filePath(QStringLiteral("a.sqlite")));
            });
    }
    void ShowActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The order matters: members are destroyed from the last to the first, so the window goes
    // while the archive's folder, the clock and the dialogs still exist.
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedDialogs dialogs;
    QStringList opened;
    // Not owned; null until the factory has run.
    ScriptedAdapter* adapter = nullptr;
    std::unique_ptr<TfrmMain> window;
};

// A screen reader names each control as a user sees it: a field and a lamp by the label beside
// them, a button by its text (mnemonic included), a list by its page.
TEST(Accessibility, EveryControlHasANameAndFieldsAndLampsThatOfTheLabelBesideThem) {
    ServiceWindow w;
    QStringList unnamed;
    QStringList notBeside;
    int fieldsAndLamps = 0;
    for (QWidget* control : w.window->findChildren<QWidget*>()) {
        if (!IsControl(control)) {
            continue;
        }
        const QString where = control->objectName().isEmpty()
                                  ? QString::fromLatin1(control->metaObject()->className())
                                  : control->objectName();
        const QString name = AccessibleName(control);
        if (name.isEmpty()) {
            unnamed << where;
            continue;
        }
        const bool field = qobject_cast<QLineEdit*>(control) != nullptr;
        if (!field && !qobject_cast<Shape*>(control)) {
            continue;
        }
        if (where.startsWith(QStringLiteral("edDisp"))) {
            continue;  // the display's digits have no label
        }
        // Reached only by named fields and lamps outside the display. The total checked at the end
        // keeps the test from passing with nothing compared.
        ++fieldsAndLamps;
        // A lamp's name is its caption and its state.
        const QString caption = field ? name : name.section(QStringLiteral(": "), 0, 0);
        bool beside = false;
        // Only labels with the same parent are searched, so both geometries share one coordinate
        // system. The centres may lie half the control's height apart: 10 px for a field 21 high
        // (21 / 2), 7 px for a lamp of 14.
        for (QLabel* label : control->parentWidget()->findChildren<QLabel*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            const int rowOffset = label->geometry().center().y() - control->geometry().center().y();
            beside |= Caption(*label) == caption && std::abs(rowOffset) <= control->height() / 2;
        }
        if (!beside) {
            notBeside << where + QStringLiteral(": ") + name;
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u' ').toStdString();
    EXPECT_TRUE(notBeside.isEmpty()) << notBeside.join(u'\n').toStdString();
    EXPECT_EQ(fieldsAndLamps, 21 + 29);

    Ui::TfrmMain& f = w.window->Form();
    EXPECT_EQ(AccessibleName(f.edHeizTemp), QStringLiteral("Temperatur"));
    EXPECT_EQ(f.edHeizTemp->accessibleDescription(), QStringLiteral("°C"));
    EXPECT_EQ(AccessibleName(f.spParLese), QStringLiteral("Parameter lesen"));
    EXPECT_EQ(AccessibleName(f.lstAufzK), QStringLiteral("Kastrationen"));
}

TEST(Accessibility, LampsSayTheirCaptionAndTheStateOfTheirColour) {
    WindowFixture fx;
    Ui::TfrmMain& f = fx.F();
    const auto said = [](Shape* lamp) { return AccessibleName(lamp).toStdString(); };
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.shHaupt)->role(), QAccessible::Indicator);
    EXPECT_EQ(said(f.shHaupt), "Haupt: aus");
    fx.Tick();
    fx.Receive(Frame(0x010, {0}));
    fx.Receive(Frame(0x200, {0, 1, 1}));
    fx.Tick();
    EXPECT_EQ(said(f.shCANDongle), "CAN Dongle: aktiv");
    EXPECT_EQ(said(f.shHaupt), "Haupt: aktiv");
    EXPECT_EQ(said(f.shDispGas), "Gassensor: gelb");
    EXPECT_EQ(said(f.shDispHeiz), "Heizung: aus");
    fx.Adapter().statusResult = Pcan::HardwareGone;
    fx.Tick();
    fx.Tick(3000ms);
    EXPECT_EQ(said(f.shCANDongle), "CAN Dongle: Fehler");
    EXPECT_EQ(said(f.shHaupt), "Haupt: Fehler");

    // A fresh window, as the first is left in its failed state. The double click on the label
    // leads to another wording for the main lamp, after aus, aktiv and Fehler.
    WindowFixture unplugged;
    unplugged.Tick();
    DoubleClick(*unplugged.window->Form().lbCANDongle);
    EXPECT_EQ(said(unplugged.F().shHaupt), "Haupt: getrennt");
}

// The window shown and active on `page`, the adapter open and the main board heard.
void ShowWithTheMainBoardOn(WindowFixture& fx, QWidget* page) {
    fx.F().pgMain->setCurrentWidget(page);
    fx.window->show();
    fx.window->activateWindow();
    // ASSERT_TRUE leaves only the function it stands in, which has to return void for that; the
    // calling test runs on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fx.window.get()));
    fx.Tick();
    fx.Receive(Frame(0x010, {0}));
    fx.Tick();
}

TEST(Keyboard, TabLeavesTheGridWhereEnterOrF2OpenTheRowAsADoubleClickDoes) {
    WindowFixture fx({QStringLiteral("service")});
    Ui::TfrmMain& f = fx.F();
    ShowWithTheMainBoardOn(fx, f.tabParam);
    // The value comes low byte first: 0x90, 0x01 is 0x0190 = 400, in tenths 40,0. Byte 4 names the
    // parameter, 8, which is the row made current below.
    fx.Receive(Frame(Id::ParamReply, {0x90, 0x01, 0, 0, 8, 0, 0, 0}));  // 40,0 °C
    fx.Tick();
    QTableWidget& grid = *f.grdParam;
    grid.setFocus();
    grid.setCurrentCell(8, 2);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } opening[] = {{Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_F2, {}}};
    for (const auto& o : opening) {
        QTest::keyClick(&grid, o.key, o.modifiers);
    }
    // One entry for each key: nothing else may prompt, and the third key is still offered 40,0.
    EXPECT_EQ(fx.dialogs.prompts,
              QStringList(3, QStringLiteral("Wert ändern|Parameterwert ändern:|40,0")));

    // The grid has tab key navigation off, so Tab moves the focus and not the cell: the row stays
    // 8, and going back lands on the grid again.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &grid);
    EXPECT_EQ(grid.currentRow(), 8);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
}

// Tab walks each page's controls: never a field that is only read, never the log, never a
// control without a name.
TEST(Keyboard, TabStopsAtNamedControlsOnlyAndPassesReadOnlyFieldsAndTheLog) {
    ServiceWindow w;
    w.ShowActive();
    QTabWidget& pages = *w.window->Form().pgMain;
    QStringList wrongStops;
    QStringList stopsOfParameterPage;
    for (int i = 0; i < pages.count(); ++i) {
        if (!pages.isTabVisible(i)) {
            continue;
        }
        pages.setCurrentIndex(i);
        pages.tabBar()->setFocus();
        QList<QWidget*> stops;
        // Each press goes to the widget that has the focus at that moment. The round ends when a
        // stop comes up again, when the focus is lost, which would leave the next key without a
        // target, or after 40 presses.
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            if (!stop || stops.contains(stop)) {
                break;
            }
            stops << stop;
        }
        for (QWidget* stop : stops) {
            const QString what = pages.tabText(i) + QStringLiteral(": ") + stop->objectName() +
                                 u' ' + QString::fromLatin1(stop->metaObject()->className());
            auto* edit = qobject_cast<QLineEdit*>(stop);
            if ((edit && edit->isReadOnly()) || qobject_cast<QPlainTextEdit*>(stop) ||
                (stop != pages.tabBar() && AccessibleName(stop).isEmpty())) {
                wrongStops << what;
            }
            if (pages.widget(i) == w.window->Form().tabParam) {
                stopsOfParameterPage << AccessibleName(stop);
            }
        }
    }
    EXPECT_TRUE(wrongStops.isEmpty()) << wrongStops.join(u'\n').toStdString();
    // Without these names the test would also pass if Tab reached nothing on the page.
    for (const char* name :
         {"Uhr stellen", "Parameter lesen", "Parameter importieren", "Parameter"}) {
        EXPECT_TRUE(stopsOfParameterPage.contains(QString::fromUtf8(name))) << name;
    }
}

// Alt and the underlined letter press the button, as a click does (a moment later, as Qt shows
// the button pressed first).
TEST(Keyboard, AltWithTheUnderlinedLetterPressesTheButton) {
    WindowFixture fx({QStringLiteral("service")});
    ShowWithTheMainBoardOn(fx, fx.F().tabAufzK);
    // Qt fires a shortcut only for a visible widget in the active window, so the castration page
    // has to be in front. Both keys are sent before the wait, so one stretch of event handling
    // carries out both delayed clicks.
    QTest::keyClick(fx.window.get(), Qt::Key_L, Qt::AltModifier);
    QTest::keyClick(fx.window.get(), Qt::Key_U, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_TRUE(fx.window->Castrations().Active());
    EXPECT_TRUE(fx.window->Params().ClockSetPending());
}

}  // namespace
}  // namespace kv4100
