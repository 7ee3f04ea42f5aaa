#pragma once

#include <QObject>

namespace kv4100 {

class StatusLine;

// Shows the hint of the control under the mouse pointer in the status line, and the line's
// standing message again over a control without one. The hint of a control is its tooltip.
class HintForwarder final : public QObject {
  public:
    HintForwarder(StatusLine* bar, QObject* parent) : QObject(parent), bar_(bar) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    StatusLine* bar_;
};

}  // namespace kv4100
