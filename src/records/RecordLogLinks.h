#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "CanMessage.h"

namespace kv4100 {

// One line of a record list: its text and the slot of the record it shows. The detail view and
// the CSV export find the record through the slot.
struct RecordListLine {
    QString text;
    int slot = 0;
};

// What a record log needs from the rest of the tool. The window supplies these; tests supply
// recorders.
struct RecordLogLinks {
    std::function<void(const CanMessage&)> sendFrame;
    std::function<bool()> mainBoardAlive;
    // A start empties the list; a finished download appends all its lines in one batch.
    std::function<void()> clearList;
    std::function<void(std::vector<RecordListLine>)> appendList;
    // A listed record's text changed: the line showing `slot` gets the new text, if there is one.
    std::function<void(const RecordListLine&)> replaceLine;
};

}  // namespace kv4100
