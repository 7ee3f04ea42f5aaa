/*
 * Pins down the look of the main form by comparing places, sizes, texts, hints and start states of
 * its widgets with fixed values. The LayoutTest fixture builds the form with BuildMainForm on a
 * plain QMainWindow, and its tests reach the widgets through the Ui struct or by object name. One
 * test builds windows of its own to run ApplyServiceMode and ApplyHeaderHeights on them. Two need
 * no form: one feeds rectangles to FitOnScreens, the other paints a Shape into an image. What a
 * layout places is settled only once the window is shown or the layout activated, so several tests
 * do that before they read it.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "app/Shape.h"
#include "app/WindowLayout.h"
#include "app/WindowPlacement.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// The form on a bare main window, as the tool builds it before start-up adjusts it.
class LayoutTest : public ::testing::Test {
  protected:
    LayoutTest() { BuildMainForm(window, ui); }

    template <typename T>
    T* Find(const char* name) {
        // An ASSERT cannot stand in a function that returns a value, so a missing widget is
        // reported here and null is returned. Callers have to check the pointer before they use
        // it.
        T* widget = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Lays the window out at the given width and the daily page in front, as a user would see it.
    void ShowAtWidth(int width) {
        window.resize(width, window.height());
        ui.pgMain->setCurrentWidget(ui.tabAufz);
        window.show();
        // The window's layout goes first, as it gives the page the size that the page's own layout
        // then divides. Activating them sets the geometry at once, without waiting for the event
        // loop.
        window.layout()->activate();
        ui.tabAufz->layout()->activate();
    }

    QMainWindow window;
    Ui::TfrmMain ui;
};

TEST_F(LayoutTest, WindowHasCaptionIconClientSizeAndBars) {
    EXPECT_EQ(window.objectName(), "frmMain");
    EXPECT_EQ(window.windowTitle(), "Wendolux Kestrivon4100");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.size(), QSize(756, 624));
    window.show();
    // The three parts fill the window's height without a gap: 41 for the top panel, 563 for the
    // pages and 20 for the status bar make 624.
    EXPECT_EQ(ui.panMainTop->geometry(), QRect(0, 0, 756, 41));
    EXPECT_EQ(ui.stBar->height(), 20);
    EXPECT_EQ(ui.pgMain->geometry(), QRect(0, 41, 756, 563));
}

TEST_F(LayoutTest, TopBarHoldsFiveBoxesWithCentredNamesClockAndButton) {
    // The boxes start 90 px apart and are 86 wide, which leaves 4 px between them. Each label
    // starts at its box's corner but is only 81 wide.
    const struct {
        const char* shape;
        const char* label;
        int x;
        const char* text;
    } boxes[] = {{"shCANDongle", "lbCANDongle", 9, "CAN Dongle"},
                 {"shHaupt", "lbHaupt", 99, "Haupt"},
                 {"shDisplay", "lbDisplay", 189, "Display"},
                 {"shHeizung", "lbHeizung", 279, "Heizung"},
                 {"shGassensor", "lbGassensor", 369, "Gassensor"}};
    window.show();
    for (const auto& box : boxes) {
        auto* shape = Find<Shape>(box.shape);
        auto* label = Find<QLabel>(box.label);
        ASSERT_TRUE(shape && label);
        EXPECT_EQ(shape->parentWidget(), ui.panMainTop);
        EXPECT_EQ(shape->geometry(), QRect(box.x, 6, 86, 27)) << box.shape;
        EXPECT_EQ(shape->brushColor(), QColor(Qt::white)) << box.shape;
        EXPECT_EQ(label->geometry(), QRect(box.x, 6, 81, 27)) << box.label;
        EXPECT_EQ(label->text(), box.text);
        EXPECT_EQ(label->alignment(), Qt::AlignCenter) << box.label;
        // The name is drawn over its box, not hidden behind it.
        EXPECT_EQ(ui.panMainTop->childAt(box.x + 40, 19), label) << box.label;
    }
    // Nothing has written a time yet, so the label still holds its own name.
    EXPECT_EQ(ui.lbZeit->text(), "lbZeit");
    EXPECT_EQ(ui.lbZeit->pos(), QPoint(474, 12));
    EXPECT_EQ(ui.spSetZeit->geometry(), QRect(723, 6, 24, 24));
}

// This is the state before ApplyServiceMode: the parameter tab shows here, while
// HeaderHeightsFollowTheDetailBoxes expects it hidden with service mode off.
TEST_F(LayoutTest, PagesComeInOrderWithTheirTabTextsAndLogHidden) {
    const struct {
        QWidget* page;
        const char* text;
        bool shown;
    } pages[] = {{ui.tabStatus, "Status", true},
                 {ui.tabParam, "Parameter", true},
                 {ui.tabAufz, "Tagesaufzeichnungen", true},
                 {ui.tabAufzK, "Kastrationen", true},
                 {ui.tabLog, "Log", false}};
    ASSERT_EQ(ui.pgMain->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ui.pgMain->widget(i), pages[i].page) << i;
        EXPECT_EQ(ui.pgMain->tabText(i), pages[i].text);
        EXPECT_EQ(ui.pgMain->isTabVisible(i), pages[i].shown) << pages[i].text;
    }
}

TEST_F(LayoutTest, GroupBoxesHaveTheirPlaceAndCaption) {
    const struct {
        const char* name;
        QRect geometry;
        const char* caption;
    } groups[] = {{"grpDisplay", {6, 9, 167, 144}, "Display"},
                  {"grpService", {6, 168, 167, 75}, "Service Infos"},
                  {"grpHeizung", {183, 9, 185, 165}, "Heizung"},
                  {"grpGassensor", {378, 9, 234, 306}, "Gassensor"},
                  {"grpAufz", {6, 42, 736, 102}, "Tagesaufzeichnung"},
                  {"grpAufzK", {6, 42, 242, 165}, "Aufzeichnung"},
                  {"grpAufzKGassensor", {255, 42, 234, 276}, "Gassensor"}};
    for (const auto& g : groups) {
        auto* group = Find<QGroupBox>(g.name);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->geometry(), g.geometry) << g.name;
        EXPECT_EQ(group->title(), g.caption);
    }
    // isHidden reads the box's own flag. isVisible would be false for all the boxes here, because
    // the window is not shown.
    EXPECT_TRUE(ui.grpAufzKGassensor->isHidden());
}

TEST_F(LayoutTest, ControlsInsideBoxesKeepTheirOffsetsBelowTheCaption) {
    const struct {
        QWidget* control;
        QGroupBox* box;
        QRect geometry;
    } controls[] = {{ui.edDispL, ui.grpDisplay, {9, 3, 41, 21}},
                    {ui.shDispPuls, ui.grpDisplay, {12, 76, 14, 14}},
                    {ui.edServiceDatum, ui.grpService, {95, 27, 62, 21}},
                    {ui.shHeiz5, ui.grpHeizung, {9, 114, 14, 14}},
                    {ui.edGasID, ui.grpGassensor, {117, 84, 59, 21}},
                    {ui.shGas8, ui.grpGassensor, {9, 261, 14, 14}},
                    {ui.edAufzKDatum, ui.grpAufzK, {117, 30, 111, 21}},
                    {ui.shAufzKGas8, ui.grpAufzKGassensor, {10, 234, 14, 14}}};
    for (const auto& c : controls) {
        // The window is not shown in this test, so the box's layout is run by hand before the
        // geometry is read.
        c.box->layout()->activate();
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->objectName().toStdString();
        // The client area starts below the caption, so the offsets never reach into the title.
        const QPoint inBox = c.control->mapTo(c.box, QPoint(0, 0));
        // A control's geometry counts from its parent, a client area inside the box. Mapping the
        // control to the box and taking its own offset away leaves the place of that area, so this
        // also fails when the parent is not a direct child of the box.
        EXPECT_EQ(inBox - c.geometry.topLeft(), c.control->parentWidget()->pos());
        // With a font 16 px high the client area has to start at 14 or lower, which puts edDispL,
        // at offset 3, at 17 or lower in its box.
        EXPECT_GE(inBox.y() - c.geometry.y(), c.box->fontMetrics().height() - 2)
            << c.control->objectName().toStdString();
    }
}

TEST_F(LayoutTest, EditsAreReadOnlyCentredAndShowTheirPlaceholders) {
    // Goes over the edits by type and not by a list of names, so a new edit has to keep these
    // rules too and changes the count at the end.
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
        EXPECT_EQ(edit->alignment(), Qt::AlignCenter) << edit->objectName().toStdString();
        EXPECT_EQ(edit->height(), 21) << edit->objectName().toStdString();
    }
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } edits[] = {
        {"edDispM", "-.-.", ""},
        {"edZaehlerSumme", "00000000", ""},
        {"edServiceRestAnz", "00000", ""},
        {"edHeizTemp", "00.0", ""},
        {"edGasStrom", "00.0", ""},
        {"edAufzNummer", "0000000", "Fortlaufende Nummer der Aufzeichnung"},
        {"edAufzDatum", "00:00:00", ""},
        {"edAufzZAnzahl", "0000000", "Zählerstand bei Tagesbeginn vor der ersten Kastration"},
        {"edAufzKNummer", "0000000", "Fortlaufende Nummer der Aufzeichnung"},
        {"edAufzKDatum", "00.00.00 00:00:00", ""},
        {"edAufzKKanal", "0", ""},
        {"edAufzKGasVRef", "0000", ""},
    };
    for (const auto& e : edits) {
        auto* edit = Find<QLineEdit>(e.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromUtf8(e.text)) << e.name;
        EXPECT_EQ(edit->toolTip(), QString::fromUtf8(e.hint)) << e.name;
    }
    EXPECT_EQ(window.findChildren<QLineEdit*>().size(), 22);
}

TEST_F(LayoutTest, SpeedButtonsHavePlacePictureHintAndStartState) {
    // Positions count from the panel a button lies on, so buttons of different pages can share
    // one, as spParLese and spAufzLoad do at 6, 9.
    const struct {
        const char* name;
        QPoint position;
        const char* hint;
        bool enabled;
        bool disabledPicture;
    } buttons[] = {
        {"spSetZeit", {723, 6}, "Setze Uhrzeit in Kestrivon4100", true, false},
        {"spParLese", {6, 9}, "Lese Parameter aus Kestrivon4100", true, false},
        {"spParPrint", {36, 9}, "Drucken", false, true},
        {"spParSave", {66, 9}, "Exportiere Parameter in Datei", false, true},
        {"spParLoad", {96, 9}, "Importiere Parameter aus Datei", true, false},
        {"spParZeit", {126, 9}, "Setze Uhrzeit in Kestrivon4100", true, false},
        {"spAufzLoad", {6, 9}, "Lese Aufzeichnungen aus Kestrivon4100", true, true},
        {"spAufzSave", {36, 9}, "Speichere Aufzeichnung in Datei", true, true},
        {"spAufzKLoad", {6, 9}, "Lese Kastrationen aus Kestrivon4100", true, true},
        {"spAufzKSave", {36, 9}, "Speichere Kastrationen in Datei", true, true},
    };
    for (const auto& b : buttons) {
        auto* button = Find<QToolButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(b.position, QSize(24, 24))) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        EXPECT_TRUE(button->autoRaise()) << b.name;
        EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << b.name;
        // availableSizes tells whether the icon has its own picture for the disabled state.
        // pixmap() cannot, as Qt makes a greyed one from the normal picture when there is none.
        EXPECT_EQ(!button->icon().availableSizes(QIcon::Disabled).isEmpty(), b.disabledPicture)
            << b.name;
    }
    // The name pattern leaves out tool buttons that Qt makes for itself, such as the scroll arrows
    // of a tab bar.
    EXPECT_EQ(window.findChildren<QToolButton*>(QRegularExpression("^sp")).size(), 10);
}

TEST_F(LayoutTest, ParameterGridHasHeaderColumnsAndNoInPlaceEditing) {
    QTableWidget& grid = *ui.grdParam;
    EXPECT_EQ(grid.rowCount(), 64);
    ASSERT_EQ(grid.columnCount(), 4);
    const char* headers[] = {"Nr", "Bezeichnung", "Wert", "Einheit"};
    const int widths[] = {33, 411, 164, 64};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(grid.horizontalHeaderItem(column)->text(), headers[column]);
        // The designed width, unless the header's smallest section (the widest glyph of the
        // font) is wider, as it is for the first column with the fonts under wine.
        EXPECT_EQ(grid.columnWidth(column),
                  std::max(widths[column], grid.horizontalHeader()->minimumSectionSize()))
            << column;
    }
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    // The keyboard tests build on these settings: F2 opens no editor in the cell and is free for
    // the prompt, and Tab leaves the grid instead of going to the next cell.
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid.tabKeyNavigation());
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(ui.panParamTop->maximumHeight(), 38);
}

TEST_F(LayoutTest, RecordPagesStartWithHiddenProgressAndEmptySingleSelectionLists) {
    EXPECT_TRUE(ui.pgbAufzLoad->isHidden());
    EXPECT_EQ(ui.pgbAufzLoad->geometry(), QRect(96, 9, 100, 20));
    EXPECT_EQ(ui.pgbAufzLoad->maximum(), 1500);
    EXPECT_EQ(ui.pgbAufzLoad->value(), 0);
    EXPECT_TRUE(ui.pgbAufzKLoad->isHidden());
    EXPECT_EQ(ui.pgbAufzKLoad->maximum(), 4000);
    EXPECT_EQ(ui.pgbAufzKLoad->value(), 0);
    for (QListWidget* list : {ui.lstAufz, ui.lstAufzK}) {
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->count(), 0);
    }
    EXPECT_EQ(ui.memLog->toPlainText(), "memLog");
    EXPECT_TRUE(ui.memLog->isReadOnly());
}

TEST_F(LayoutTest, WideningStretchesDailyBoxAndMovesClockButton) {
    ShowAtWidth(756);
    // The panel's width is measured, as the frame a tab widget draws around its page depends on
    // the style. The box keeps 6 px free on both sides, hence the 12: a panel of 748 gives the 736
    // that the group box test expects.
    const int panelWidth = ui.panAufzTop->width();
    EXPECT_EQ(ui.grpAufz->geometry(), QRect(6, 42, panelWidth - 12, 102));

    ShowAtWidth(956);
    EXPECT_EQ(ui.panAufzTop->width(), panelWidth + 200);
    EXPECT_EQ(ui.grpAufz->geometry(), QRect(6, 42, panelWidth + 200 - 12, 102));
    // 723 + 200 = 923, so the button keeps its 9 px to the right edge: 956 - 923 - 24.
    EXPECT_EQ(ui.spSetZeit->geometry(), QRect(923, 6, 24, 24));
    // Everything else keeps its place.
    EXPECT_EQ(ui.shGassensor->geometry(), QRect(369, 6, 86, 27));
    EXPECT_EQ(ui.edAufzNummer->geometry(), QRect(117, 3, 59, 21));
    EXPECT_EQ(ui.spAufzSave->geometry(), QRect(36, 9, 24, 24));
    // The list below takes the page's full width.
    EXPECT_EQ(ui.lstAufz->width(), panelWidth + 200);
}

TEST_F(LayoutTest, HeaderHeightsFollowTheDetailBoxes) {
    // A header is as high as the box's top, the box and 12 px below it: 42 + 102 + 12 = 156 for
    // the daily page, 42 + 165 + 12 = 219 and 42 + 276 + 12 = 330 for the castrations. In service
    // mode the castration box is as high as the gas sensor box beside it, 276.
    const struct {
        bool service;
        int daily;
        int castration;
        int castrationBox;
    } cases[] = {{false, 156, 219, 165}, {true, 156, 330, 276}};
    for (const auto& c : cases) {
        QMainWindow w;
        Ui::TfrmMain form;
        BuildMainForm(w, form);
        // ApplyHeaderHeights is given only the form, yet its result differs between the modes, so
        // the mode has to be applied first.
        ApplyServiceMode(form, c.service);
        ApplyHeaderHeights(form);
        w.show();
        form.pgMain->setCurrentWidget(form.tabAufzK);
        form.tabAufzK->layout()->activate();
        // The daily page is not in front, so its panel's height limit is read instead of a height
        // that depends on the page being laid out.
        EXPECT_EQ(form.panAufzTop->maximumHeight(), c.daily);
        EXPECT_EQ(form.panAufzKTop->height(), c.castration) << c.service;
        EXPECT_EQ(form.grpAufzK->height(), c.castrationBox);
        EXPECT_EQ(form.lstAufzK->y(), c.castration);
        EXPECT_EQ(form.grpAufzKGassensor->isVisible(), c.service);
        EXPECT_EQ(form.pgMain->isTabVisible(form.pgMain->indexOf(form.tabParam)), c.service);
        EXPECT_EQ(form.pgMain->isTabVisible(form.pgMain->indexOf(form.tabLog)), c.service);
    }
}

TEST(WindowPlacement, MovesTheFrameTheLeastOntoTheScreenHoldingMostOfIt) {
    const QRect wide(0, 0, 1920, 1040);
    // The client size of 756 x 624 plus 16 and 44 for the window's frame, 772 x 668 in all.
    const QRect layoutPlace(601, 293, 756 + 16, 624 + 44);
    // On the 1024 x 768 screen x becomes 1024 - 772 = 252 and y 768 - 668 = 100. The 800 x 600
    // screen is too low for the frame, so y is 0 and the height is cut to 600. Across two screens,
    // 220 px of the width lie on the first (1920 - 1700) and 552 on the second, so the frame moves
    // right to 1920.
    const struct {
        const char* what;
        QRect frame;
        QList<QRect> screens;
        QRect placed;
    } cases[] = {
        {"fits: the layout's place stays", layoutPlace, {wide}, layoutPlace},
        {"1024 x 768 laptop", layoutPlace, {{0, 0, 1024, 768}}, {252, 100, 772, 668}},
        {"a task bar at the bottom", layoutPlace, {{0, 0, 1024, 728}}, {252, 60, 772, 668}},
        {"a screen smaller than the window", layoutPlace, {{0, 0, 800, 600}}, {28, 0, 772, 600}},
        {"the second screen left of the first",
         {-1500, 200, 772, 668},
         {wide, {-1280, 0, 1280, 1024}},
         {-1280, 200, 772, 668}},
        {"across two screens",
         {1700, 100, 772, 668},
         {wide, {1920, 0, 1920, 1040}},
         {1920, 100, 772, 668}},
        {"on no screen: onto the fallback", {5000, 4000, 772, 668}, {wide}, {1148, 372, 772, 668}},
    };
    for (const auto& c : cases) {
        // The last argument is the fallback for a frame that touches no screen: there x is 1920 -
        // 772 = 1148 and y 1040 - 668 = 372.
        EXPECT_EQ(FitOnScreens(c.frame, c.screens, wide), c.placed) << c.what;
    }
    EXPECT_FALSE(ScreenHolding({5000, 4000, 772, 668}, {wide}));
}

TEST(Shape, PaintsItsFillInsideABlackOutline) {
    Shape shape;
    shape.resize(14, 14);
    EXPECT_EQ(shape.brushColor(), QColor(Qt::white));
    const QColor lime(0, 255, 0);
    shape.setBrushColor(lime);
    EXPECT_EQ(shape.brushColor(), lime);
    // grab() renders the widget without showing it. At 14 px, columns and rows 0 and 13 belong to
    // the outline and 1 to 12 to the fill; the point 13, 7 shows that the right side is drawn
    // inside the widget and not cut off.
    const QImage picture = shape.grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(13, 13), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(13, 7), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(7, 7), lime);
    EXPECT_EQ(picture.pixelColor(1, 1), lime);
}

}  // namespace
}  // namespace kv4100
