#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <functional>

#include "can/CanMessage.h"

namespace kv4100 {

// A frame of any identifier, type, length (also beyond 8) and content; the identifiers the tool
// gives a meaning to come often, so that the fuzzer reaches their handling quickly.
CanMessage ChooseFrame(FuzzedDataProvider& in);

// A parameter reply as the main board sends it (value, then index), of an index up to 70.
CanMessage ParamReplyFrame(uint16_t index, int32_t value);
CanMessage ChooseParamReply(FuzzedDataProvider& in);

// Where the frames of a log's answer go, one at a time.
using FrameSink = std::function<void(const CanMessage&)>;

// The main board's answer to a download of a whole log at once: every record of the ring with a
// body from one template whose number counts up and whose CRC is sealed (or, if the fuzzer says
// so, not). With `plausible` the records are ones the lists show: sealed, a positive number, a
// valid date (and time) in BCD; every other byte stays the fuzzer's.
void SendWholeLog(FuzzedDataProvider& in, bool castration, bool plausible, const FrameSink& send);
// The same for `count` records of the ring from slot `first` on (on past its end from its start).
void SendPartOfLog(FuzzedDataProvider& in, bool castration, int first, int count, bool plausible,
                   const FrameSink& send);
// The answer for `count` empty slots of the ring from slot `first` on: erased memory, all 0xFF.
void SendEmptySlots(bool castration, int first, int count, const FrameSink& send);

}  // namespace kv4100
