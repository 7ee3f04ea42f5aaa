// Writes the same bytes to standard output and standard error while the programs' ConsoleStreams
// is in place: line feeds alone and after a carriage return, an umlaut in UTF-8, an escape
// sequence of the progress bar.
#include <cstdio>

#include "core/ConsoleStreams.h"

int main() {
    const kv4100::ConsoleStreams streams;
    static const char Bytes[] = "a\nb\r\n\xC3\xA4\x1b[K\n";
    std::fwrite(Bytes, 1, sizeof Bytes - 1, stdout);
    std::fwrite(Bytes, 1, sizeof Bytes - 1, stderr);
    return 0;
}
