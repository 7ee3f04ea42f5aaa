#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "sim/SimOptions.h"

namespace kv4100 {

// What the kv4100-sim program was asked to do.
struct SimCommand {
    bool showHelp = false;
    QString helpText;
    bool showVersion = false;
    QString plugin = "virtualcan";
    QString interface = "can0";
    std::optional<std::chrono::milliseconds> quitAfter;
    QString recordPath;  // empty: no trace
    SimOptions options;
};

// Reads the program's arguments (the first one being the program). The machine's options are
// the keys of the KV4100_SIM text as flags (--loss 0.05, --wrap), read by the same parser;
// --options takes a whole such text. Nothing and a sentence in the installed language in *error
// when an argument is wrong.
std::optional<SimCommand> ParseSimCommandLine(const QStringList& arguments, QString* error);

}  // namespace kv4100
