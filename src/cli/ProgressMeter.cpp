/*
 * Turns counts of done and total into progress output. Start names the transfer and sets its zero
 * time; Update then redraws one line on a terminal or, elsewhere, prints a line when the tenth
 * changes. Finish ends the transfer, and an Update outside Start and Finish is ignored.
 */
#include "cli/ProgressMeter.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace kv4100 {
namespace {

constexpr int BarWidth = 20;

}  // namespace

// For 1500 of 4000 after 3 s, the share 0.375 fills 7 of 20 cells (7.5 cut off), the rate is 500/s
// and the remaining 2500 take 5 s.
QString ProgressBarLine(const QString& what, int done, int total, double seconds) {
    const double share = total > 0 ? std::clamp(double(done) / total, 0.0, 1.0) : 0.0;
    const int filled = static_cast<int>(share * BarWidth);
    QString line = what + QStringLiteral(" [") + QString(filled, u'#') +
                   QString(BarWidth - filled, u'-') + QStringLiteral("] ") + QString::number(done) +
                   u'/' + QString::number(total);
    if (seconds >= 1.0 && done > 0) {
        const double rate = done / seconds;
        line += QStringLiteral(" %1/s").arg(static_cast<int>(std::lround(rate)));
        if (done < total) {
            line += u' ' + QCoreApplication::translate("ProgressMeter", "noch %1 s")
                               .arg(static_cast<int>(std::ceil((total - done) / rate)));
        }
    }
    return line;
}

ProgressMeter::ProgressMeter(std::FILE* out, bool terminal, const Clock& clock)
    : out_(out), terminal_(terminal), clock_(clock) {}

void ProgressMeter::Start(const QString& what) {
    what_ = what;
    started_ = clock_.Monotonic();
    // No tenth equals -1, so the first Update without a terminal prints even at 0.
    lastTenth_ = -1;
    running_ = true;
}

void ProgressMeter::Update(int done, int total) {
    if (!running_) {
        return;
    }
    if (terminal_) {
        const double seconds = std::chrono::duration<double>(clock_.Monotonic() - started_).count();
        // "\x1b[K" clears what a longer line before left behind.
        std::fprintf(out_, "\r%s\x1b[K", qPrintable(ProgressBarLine(what_, done, total, seconds)));
        std::fflush(out_);
        return;
    }
    // Whole tenths by integer division: 1999 of 4000 gives 4, 2000 gives 5. A total of 0 counts as
    // complete, so repeated updates print it once.
    const int tenth = total > 0 ? done * 10 / total : 10;
    if (tenth != lastTenth_) {
        lastTenth_ = tenth;
        const QString line = QCoreApplication::translate("ProgressMeter", "%1: %2 von %3")
                                 .arg(what_, QString::number(done), QString::number(total));
        std::fprintf(out_, "%s\n", qPrintable(line));
        std::fflush(out_);
    }
}

void ProgressMeter::Finish() {
    if (running_ && terminal_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    running_ = false;
}

}  // namespace kv4100
