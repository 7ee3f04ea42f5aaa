#pragma once

namespace kv4100 {

// Qt matches a regular expression compiled to machine code with a stack of each thread's own,
// held in a thread-local that is freed as the thread ends. Under the mingw-w64 runtime of the
// Windows build that runs after the thread's storage is gone: a std::thread that had matched one
// crashed as it ended, and after a QThread that had, the program hung at its end instead of
// ending (seen under wine; the window's server threads match one with every PostgreSQL
// connection they open). Interpreted, a match needs no such stack. Called first in main(), before
// any regular expression is used; does nothing on other platforms or where QT_ENABLE_REGEXP_JIT is
// set.
void TurnOffRegexJitUnderMingw();

}  // namespace kv4100
