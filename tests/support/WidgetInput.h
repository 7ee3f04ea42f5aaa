#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace kv4100 {

// What the window's timers and its user do to it, for tests, benchmarks and fuzzers that drive
// it themselves through its widgets rather than through its handlers.

// Runs what a timer's timeout runs, at once and whether or not the timer is active, as if its
// interval had just run out: a test that stopped the window's timers drives each tick through
// them.
inline void FireTimer(QTimer& timer) {
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

// A double-click of the left button on `widget`, through the event filters on it.
inline void DoubleClick(QWidget& widget) {
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace kv4100
