#pragma once

#include <QString>

namespace kv4100 {

// A driver that can say in words why its adapter could not be opened or was lost. The seven
// adapter calls answer with status codes only; the link asks for the words beside them.
class AdapterReason {
  public:
    // In the installed language, without a full stop; empty when the driver knows nothing beyond
    // the status code.
    virtual QString FailureReason() const = 0;
    // Whether waiting cannot help: the adapter as named can never open however often it is
    // tried (an unknown plugin or interface, a trace without frames), where an adapter not yet
    // plugged in or a driver not yet installed may still come.
    virtual bool FailureIsFinal() const { return false; }

  protected:
    ~AdapterReason() = default;
};

}  // namespace kv4100
