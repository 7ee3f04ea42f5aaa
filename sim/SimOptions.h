#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "can/Protocol.h"

namespace kv4100 {

// How the simulated machine behaves: its logs, its bus pacing and the faults it injects. Written
// as one text, "key=value" or a bare flag, separated by commas, e.g.
// "seed=7,loss=0.05,days=400,silent=heater@10s,silentfor=5s". The same keys serve as the
// program's flags (--seed 7, --wrap).
struct SimOptions {
    uint64_t seed = 1;

    // Fault rates, each a probability from 0 to 1.
    double loss = 0;        // record frames and parameter replies: the answers to the tool
    double statusLoss = 0;  // the boards' own status frames, clock broadcast included
    double crc = 0;         // per record sent: one body bit flipped, so its CRC no longer fits
    double dup = 0;         // per record piece: sent twice
    double reorder = 0;     // per record: its pieces sent in another order
    double badDate = 0;     // per stored record: a date that is no calendar date (CRC intact)

    // Records written since the machine was new; the rings keep the newest 1500 / 4000.
    int days = 400;
    int castrations = 2500;
    // Castrations done today after the history above, as if since the tool's last visit: the
    // history itself stays the same, the new records take the slots of the oldest.
    int newCastrations = 0;

    int32_t serialNumber = 41007;  // parameter 31

    bool fullSpeed = false;  // no wire time: every frame is complete the moment it is sent
    // The main board has one transmit queue, first in, first out: its status frames and replies
    // wait behind a record burst (a full castration ring is about 7 s of frames). Otherwise its
    // firmware feeds the burst only when no status frame waits.
    bool holdStatus = false;

    // Mean pause between two castrations of the running machine; zero keeps it idle.
    std::chrono::milliseconds activity{30000};

    // One board falls silent at silentAt (from the start), for silentFor if given.
    std::optional<Node> silentBoard;
    std::chrono::milliseconds silentAt{0};
    std::optional<std::chrono::milliseconds> silentFor;

    // The main board never answers a read of this parameter index, alone or in a read-all.
    std::optional<int> unansweredParam;

    // Settings changed on the machine's own panel before the tool connects: index and raw value.
    std::vector<std::pair<int, int32_t>> setOnMachine;

    // The adapter is pulled at unplugAt and, if plugInAt is given, plugged in again then.
    std::optional<std::chrono::milliseconds> unplugAt;
    std::optional<std::chrono::milliseconds> plugInAt;

    bool BoardSilent(Node node, std::chrono::milliseconds sinceStart) const;
    bool Unplugged(std::chrono::milliseconds sinceStart) const;
};

// One key of the option text, with what --help says about it. The value name and the help are
// German, marked for translation in the context "SimOptions"; show them translated.
struct SimOptionInfo {
    const char* key;
    const char* valueName;  // nullptr: a flag without a value
    const char* help;
};
std::span<const SimOptionInfo> SimOptionTable();

// The options of one text; nothing and a sentence in the installed language in *error when the text
// is not valid.
std::optional<SimOptions> ParseSimOptions(const QString& text, QString* error);

// "10s", "500ms", "2m" or a bare number of seconds.
std::optional<std::chrono::milliseconds> ParseSimDuration(const QString& text);

}  // namespace kv4100
