#pragma once

#include <QObject>

class QStatusBar;

namespace kv4100 {

// Copies the hint of the control under the mouse pointer into the status bar, and empties it
// over a control without one. The hint of a control is its tooltip.
class HintForwarder final : public QObject {
  public:
    HintForwarder(QStatusBar* bar, QObject* parent) : QObject(parent), bar_(bar) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Show(const QString& hint);
    QStatusBar* bar_;
};

}  // namespace kv4100
