#include "app/WindowLayout.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QMainWindow>

#include "app/FormAccessibility.h"
#include "ui_fMain.h"

// Resource registration must be called from the global namespace.
static void RegisterFormResources() {
    Q_INIT_RESOURCE(resources);
}

namespace kv4100 {

namespace {

// The top bar's clock button keeps this distance between its right side and the bar's.
constexpr int ClockButtonRightGap = 756 - 723 - 24;
// The daily detail box keeps this distance to the panel's left and right edges.
constexpr int DailyBoxSideGap = 6;
// Below each record detail box the header keeps this much room.
constexpr int HeaderGapBelowBox = 12;

constexpr QPoint WindowStartPosition{601, 293};
constexpr int ParamColumnWidths[] = {33, 411, 164, 64};
// Number and name stay in view and out of the selection.
constexpr int ParamFixedColumns = 2;

// Re-places one child whenever its container changes size; form files cannot anchor children
// that are placed by coordinates.
class ResizeFollower : public QObject {
  public:
    using Place = void (*)(QWidget& container, QWidget& child);

    ResizeFollower(QWidget& container, QWidget& child, Place place)
        : QObject(&container), child_(child), place_(place) {
        container.installEventFilter(this);
        // A container that has not been shown yet still has a provisional size; its first resize
        // event comes when it is shown.
        if (container.isVisible()) {
            place_(container, child_);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            place_(static_cast<QWidget&>(*watched), child_);
        }
        return false;
    }

  private:
    QWidget& child_;
    Place place_;
};

void KeepAtRightEdge(QWidget& container, QWidget& child) {
    child.move(container.width() - ClockButtonRightGap - child.width(), child.y());
}

void StretchBetweenEdges(QWidget& container, QWidget& child) {
    child.setGeometry(DailyBoxSideGap, child.y(), container.width() - 2 * DailyBoxSideGap,
                      child.height());
}

void SetTabShown(QTabWidget& pages, QWidget& page, bool shown) {
    pages.setTabVisible(pages.indexOf(&page), shown);
}

}  // namespace

void BuildMainForm(QMainWindow& window, Ui::TfrmMain& ui) {
    LoadFormResources();
    ui.setupUi(&window);
    CompleteForm(ui);
    MakeFormAccessible(ui);
    window.move(WindowStartPosition);
}

void LoadFormResources() {
    static const bool registered = (RegisterFormResources(), true);
    Q_UNUSED(registered);
}

void CompleteForm(Ui::TfrmMain& ui) {
    for (int column = 0; column < 4; ++column) {
        ui.grdParam->setColumnWidth(column, ParamColumnWidths[column]);
    }
    ui.grdParam->SetFixedColumnCount(ParamFixedColumns);
    SetTabShown(*ui.pgMain, *ui.tabLog, false);
    // Every line of a record list has the same height; knowing it spares a layout pass over
    // 4000 lines when a download fills the list.
    ui.lstAufz->setUniformItemSizes(true);
    ui.lstAufzK->setUniformItemSizes(true);
    InstallAnchors(ui);
}

void InstallAnchors(Ui::TfrmMain& ui) {
    new ResizeFollower(*ui.panMainTop, *ui.spSetZeit, KeepAtRightEdge);
    new ResizeFollower(*ui.panAufzTop, *ui.grpAufz, StretchBetweenEdges);
}

void ApplyHeaderHeights(Ui::TfrmMain& ui) {
    ui.panAufzTop->setFixedHeight(ui.grpAufz->geometry().bottom() + 1 + HeaderGapBelowBox);
    ui.panAufzKTop->setFixedHeight(ui.grpAufzK->geometry().bottom() + 1 + HeaderGapBelowBox);
}

void ApplyServiceMode(Ui::TfrmMain& ui, bool on) {
    SetTabShown(*ui.pgMain, *ui.tabParam, on);
    SetTabShown(*ui.pgMain, *ui.tabLog, on);
    ui.grpAufzKGassensor->setVisible(on);
    if (on) {
        ui.grpAufzK->resize(ui.grpAufzK->width(), ui.grpAufzKGassensor->height());
    }
}

void ApplyWindowFont() {
#ifndef Q_OS_WIN
    QFont font = QApplication::font();
    if (font.pointSizeF() > 8.0) {
        font.setPointSizeF(font.pointSizeF() - 1.0);
        QApplication::setFont(font);
    }
#endif
}

}  // namespace kv4100
