/*
 * Stores a window's place, size and maximised state in the settings and brings them back so that
 * the window lies within a screen. Restoring chooses between the saved place and the layout's,
 * adds the frame, fits the result with FitOnScreens and takes the frame off again before resizing.
 * Saved sizes are without the frame, while positions are those of its outer corner.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace kv4100 {
namespace {

// Saving and restoring share these keys; changing one drops the value users have already stored.
const QString PositionKey = QStringLiteral("window/position");
const QString SizeKey = QStringLiteral("window/size");
const QString MaximizedKey = QStringLiteral("window/maximized");

// Each screen without the task bars and docks of the desktop.
QList<QRect> AvailableScreens() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    return screens;
}

// The frame the desktop drew once the window has been shown; a guess before.
QMargins FrameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Before the window is shown its frame and inner geometry do not yet tell the border widths,
    // so AssumedFrame stands in.
    return window.isVisible() && !drawn.isNull() ? drawn : AssumedFrame;
}

}  // namespace

// Picks the screen sharing the largest area with the frame; on a tie the earlier one in the list
// stays. Empty when the frame touches none of them.
std::optional<QRect> ScreenHolding(const QRect& frame, const QList<QRect>& screens) {
    std::optional<QRect> best;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect common = frame.intersected(screen);
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

QRect FitOnScreens(const QRect& frame, const QList<QRect>& screens, const QRect& fallback) {
    const QRect screen = ScreenHolding(frame, screens).value_or(fallback);
    // The size is cut to the screen first, so the moves below can bring every edge inside. On a
    // screen 1920 wide starting at 0, a frame 800 wide at 1500 ends at 2299 and is moved left to
    // 1120.
    QRect fitted(frame.topLeft(), QSize(std::min(frame.width(), screen.width()),
                                        std::min(frame.height(), screen.height())));
    if (fitted.right() > screen.right()) {
        fitted.moveRight(screen.right());
    }
    if (fitted.bottom() > screen.bottom()) {
        fitted.moveBottom(screen.bottom());
    }
    if (fitted.left() < screen.left()) {
        fitted.moveLeft(screen.left());
    }
    if (fitted.top() < screen.top()) {
        fitted.moveTop(screen.top());
    }
    return fitted;
}

void RestoreWindowPlacement(QWidget& window, QPoint layoutPosition, const QSettings* settings) {
    const QList<QRect> screens = AvailableScreens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen to fit to, only the layout's position is applied and the settings are not
    // read.
    if (screens.isEmpty() || !primary) {
        window.move(layoutPosition);
        return;
    }
    const QMargins frame = FrameOf(window);
    QPoint position = layoutPosition;
    QSize size = window.size();
    bool maximized = false;
    if (settings) {
        const QSize savedSize = settings->value(SizeKey).toSize();
        if (savedSize.isValid() && !savedSize.isEmpty()) {
            size = savedSize;
        }
        // A place on a screen that is no longer there (a second monitor unplugged, a smaller
        // resolution) is forgotten: the window opens at the layout's place instead.
        const QVariant savedPosition = settings->value(PositionKey);
        // An overlap of any size is enough to keep the saved place; FitOnScreens then pulls the
        // rest of the window in.
        if (savedPosition.isValid() &&
            ScreenHolding(QRect(savedPosition.toPoint(), size.grownBy(frame)), screens)) {
            position = savedPosition.toPoint();
        }
        maximized = settings->value(MaximizedKey).toBool();
    }
    const QRect fitted =
        FitOnScreens(QRect(position, size.grownBy(frame)), screens, primary->availableGeometry());
    window.move(fitted.topLeft());
    // resize takes the size without the frame, so the margins added for fitting come off here.
    window.resize(fitted.size().shrunkBy(frame));
    // Set last, so that the fitted geometry is in place before the window is maximised.
    if (maximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

void SaveWindowPlacement(const QWidget& window, QSettings& settings) {
    const bool maximized = window.isMaximized();
    settings.setValue(MaximizedKey, maximized);
    // A maximised, minimised or full-screen window does not have its normal geometry; the position
    // and size saved earlier are kept for it.
    if (!maximized && !window.isMinimized() && !window.isFullScreen()) {
        settings.setValue(PositionKey, window.pos());
        settings.setValue(SizeKey, window.size());
    }
}

}  // namespace kv4100
