#pragma once

#include <memory>

#include "ScriptedAdapter.h"
#include "app/fMain.h"
#include "core/Clock.h"
#include "ui_fMain.h"

namespace kv4100 {

// The real window on a scripted adapter with its timers stopped, so a benchmark fires the ticks
// itself and hands frames straight to the session's Dispatch.
class BenchWindow {
  public:
    explicit BenchWindow(const Clock& clock);

    TfrmMain& Window() { return *window_; }
    Ui::TfrmMain& Form() { return window_->Form(); }
    ScriptedAdapter& Adapter() { return *adapter_; }

    // One main tick that opens the adapter and hears a main-board frame: "Haupt" turns lime,
    // which a download needs to start and to fill its list.
    void HearMainBoard();

  private:
    ScriptedAdapter* adapter_;  // owned by the window
    std::unique_ptr<TfrmMain> window_;
};

}  // namespace kv4100
