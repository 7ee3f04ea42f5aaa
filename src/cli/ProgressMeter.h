#pragma once

#include <QString>
#include <cstdio>

#include "core/Clock.h"

namespace kv4100 {

// One line of a running transfer: "Kastrationen [#####-----] 2000/4000 540/s noch 4 s".
// The rate and the time left appear once a second has passed and something has arrived.
QString ProgressBarLine(const QString& what, int done, int total, double seconds);

// Shows a transfer's progress on standard error: on a terminal one line redrawn in place, into a
// file or a pipe a plain line at every tenth of the way.
class ProgressMeter {
  public:
    ProgressMeter(std::FILE* out, bool terminal, const Clock& clock);

    void Start(const QString& what);
    void Update(int done, int total);
    // Ends the line of a terminal.
    void Finish();

  private:
    std::FILE* out_;
    bool terminal_;
    const Clock& clock_;
    QString what_;
    MonoTime started_{};
    int lastTenth_ = -1;
    bool running_ = false;
};

}  // namespace kv4100
