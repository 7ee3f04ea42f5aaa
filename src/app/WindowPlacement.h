#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <optional>

class QSettings;
class QWidget;

namespace kv4100 {

// Room the desktop's frame takes around a window that has not been shown yet, when nothing
// better is known: borders and a title bar on top, about as Windows and the Linux desktops draw
// them.
inline constexpr QMargins AssumedFrame{8, 36, 8, 8};

// The screen area (of `screens`) holding the largest part of `frame`; nothing when it touches
// none of them.
std::optional<QRect> ScreenHolding(const QRect& frame, const QList<QRect>& screens);

// `frame` moved the least, and shrunk where it is larger, so that all of it lies on the screen
// that holds most of it, or on `fallback` when it lies on none.
QRect FitOnScreens(const QRect& frame, const QList<QRect>& screens, const QRect& fallback);

// Places a window that is not shown yet: at the place `settings` remember when it still lies on
// a screen, otherwise at `layoutPosition` (the frame's top-left corner); either way fully on the
// screen it opens on. A window closed maximized opens maximized. Nothing remembered without
// settings.
void RestoreWindowPlacement(QWidget& window, QPoint layoutPosition, const QSettings* settings);

// Remembers the window's place and size, and whether it is maximized (then the place of the
// window before it was maximized stays as remembered).
void SaveWindowPlacement(const QWidget& window, QSettings& settings);

}  // namespace kv4100
