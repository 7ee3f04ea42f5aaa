// Any bytes as a bus trace from a customer. Each line goes through the trace line reader, and a
// frame it accepts must come back the same from the writer's line. Then the whole file is played
// by the replay driver behind the adapter link, as the window's main tick drives it, to the end
// of the trace: every frame must come within the longest pause after the one before it (time
// stamps may go backwards or jump far ahead), and the end must be reported.
#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdio>

#include "FakeClock.h"
#include "FuzzSupport.h"
#include "can/CanLink.h"
#include "diagnostics/CandumpLine.h"
#include "diagnostics/ReplayAdapter.h"

using namespace kv4100;
using std::chrono::milliseconds;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "replay fuzzer: %s\n", what);
    __builtin_trap();
}

bool SameFrame(const TraceFrame& a, const TraceFrame& b) {
    if (a.micros != b.micros || a.message.id != b.message.id || a.message.type != b.message.type ||
        a.message.length != b.message.length) {
        return false;
    }
    if (a.message.type & FrameType::Remote) {
        return true;
    }
    for (int i = 0; i < a.message.length; ++i) {
        if (a.message.data[i] != b.message.data[i]) {
            return false;
        }
    }
    return true;
}

// Returns the number of lines.
int CheckEachLine(QByteArrayView trace) {
    int lines = 0;
    while (!trace.isEmpty()) {
        const qsizetype end = trace.indexOf('\n');
        const QByteArrayView line = end < 0 ? trace : trace.first(end + 1);
        trace = trace.sliced(line.size());
        ++lines;
        const auto frame = ParseCandumpLine(line);
        if (!frame) {
            continue;
        }
        const CanMessage& m = frame->message;
        if (m.length > 8 || m.id > 0x1FFFFFFF ||
            (!(m.type & FrameType::Extended) && m.id > 0x7FF)) {
            Fail("the reader accepted a frame no bus carries");
        }
        QByteArray written;
        AppendCandumpLine(written, frame->micros, "can0", m);
        const auto back = ParseCandumpLine(written);
        if (!back || !SameFrame(*frame, *back)) {
            Fail("a frame read from a line does not come back from the line written for it");
        }
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte picks the replay speed and the spacing of the main ticks.
    constexpr double Speeds[] = {1.0, 4.0, 0.5, 1000.0};
    constexpr int TickMs[] = {100, 1, 7, 1000};
    const double speed = Speeds[data[0] & 3];
    const milliseconds tick(TickMs[(data[0] >> 2) & 3]);
    const QByteArrayView trace(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int lines = CheckEachLine(trace);

    const QString path = FuzzFolder() + QStringLiteral("/trace.log");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(trace.data(), trace.size()) != trace.size()) {
            Fail("cannot write the trace");
        }
    }
    FakeClock clock;
    ReplayAdapter replay(path, speed, clock);
    CanLink link(replay, clock);
    // A tick after which nothing came waits out the longest pause; the next frame is due then.
    const milliseconds longestWait(
        qint64(double(ReplayAdapter::LongestPauseMicros) / 1000.0 / speed) + 1);
    bool waitedLongest = false;
    int played = 0;
    for (int ticks = 0;; ++ticks) {
        if (ticks > 4 * lines + 16) {
            Fail("the replay does not come to its end");
        }
        link.BeginTick();
        link.OpenIfNotConnected();
        link.CheckForLostAdapter();
        const int got = link.Pump([&played](const CanMessage& m) {
            if (m.length > 8) {
                Fail("the replay handed out a frame longer than 8 bytes");
            }
            ++played;
        });
        link.EvaluateLiveness();
        (void)link.TakeFailureReport();
        if (!replay.FailureReason().isEmpty()) {
            break;  // the end of the trace, or a trace without a frame
        }
        if (got == 0 && waitedLongest) {
            Fail("a frame came later than the longest pause after the one before it");
        }
        waitedLongest = got == 0;
        clock.Advance(waitedLongest ? longestWait : tick);
    }
    if (played != replay.FramesPlayed() || played + replay.BadLines() > lines) {
        Fail("the counts of frames and bad lines do not add up");
    }
    return 0;
}
