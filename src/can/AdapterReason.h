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

  protected:
    ~AdapterReason() = default;
};

}  // namespace kv4100
