#pragma once

#include <cstdint>

namespace kv4100 {

// Standard output and error of a program as on Linux, for as long as it lives: the bytes written
// arrive as they are (Windows would turn every line feed into CR LF, which puts a second CR into
// a file written to standard output), and a Windows console shows UTF-8 text and the escape
// sequences of the progress bar. The console's own settings come back at the end, so the window
// the program was started from is left as it was. The text is UTF-8 because the programs'
// manifest makes UTF-8 their ANSI code page. Elsewhere it does nothing.
class ConsoleStreams {
  public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

#ifdef _WIN32
  private:
    uint32_t savedOutputCodePage_ = 0;  // 0: no console to restore
    uint32_t savedErrorMode_ = 0;
    bool errorModeChanged_ = false;
#endif
};

}  // namespace kv4100
