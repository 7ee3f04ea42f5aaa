/*
 * On Windows, switches the console to UTF-8 and escape sequences for the object's lifetime and
 * puts the old settings back at its end; elsewhere it does nothing.
 */
#include "core/ConsoleStreams.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>

#include <cstdio>
#endif

namespace kv4100 {

#ifdef Q_OS_WIN

ConsoleStreams::ConsoleStreams() {
    // Text mode would write each line feed as carriage return and line feed and so alter
    // redirected files.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    savedOutputCodePage_ = GetConsoleOutputCP();
    // Zero means no console code page was obtained, so none is set or restored.
    if (savedOutputCodePage_ != 0) {
        SetConsoleOutputCP(CP_UTF8);
    }
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
        savedErrorMode_ = mode;
        errorModeChanged_ = SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT |
                                                      ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
}

ConsoleStreams::~ConsoleStreams() {
    // Buffered text must leave while the UTF-8 code page still applies.
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedOutputCodePage_ != 0) {
        SetConsoleOutputCP(savedOutputCodePage_);
    }
    if (errorModeChanged_) {
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), savedErrorMode_);
    }
}

#else

ConsoleStreams::ConsoleStreams() = default;
ConsoleStreams::~ConsoleStreams() = default;

#endif

}  // namespace kv4100
