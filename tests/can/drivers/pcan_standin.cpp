// A stand-in for the adapter vendor's library: the same seven entry points with the same binary
// interface, plus a few of its own so a test can script answers and read back what it was given.
// Messages are handled as raw 16-byte records at the library's offsets, independent of the
// tool's own CanMessage, so a layout mismatch in the driver shows.

#include <cstdint>
#include <cstring>
#include <deque>

#if defined(_WIN32)
// C linkage keeps each name unmangled, so whoever loads the library can look an entry point up by
// its plain name.
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
// Keeps the symbols exported even if the build hides symbols by default.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
// Under this convention the called function clears the stack, so caller and library must agree on
// it. The scripting functions below leave it out and use the compiler's default convention.
#define STANDIN_CALL __stdcall
#else
#define STANDIN_CALL
#endif

namespace {

// Returned by CAN_Read once no scripted record is left.
constexpr uint32_t QueueEmpty = 0x20;
constexpr uint32_t IllegalParameter = 0x4000;
// Every copy of a message moves exactly this many bytes, so buffers passed in must hold at least
// 16.
constexpr unsigned RecordSize = 16;

struct Record {
    unsigned char bytes[RecordSize];
};

// CAN_Initialize fills this by position, so the fields must stay in the order of its parameters.
struct InitializeArguments {
    uint16_t channel;
    uint16_t bitrate;
    uint8_t hardwareType;
    uint32_t ioPort;
    uint16_t interrupt;
};

struct ValueArguments {
    uint16_t channel;
    uint8_t parameter;
    uint32_t length;
    // Stays 0 for GetValue, and for a SetValue of fewer than four bytes.
    uint32_t value;  // SetValue: the first four bytes of the buffer
};

// Internal linkage: two copies of this library loaded from different paths keep apart.
struct State {
    // Until a test scripts something else, the answers are 0.
    uint32_t initializeAnswer = 0;
    uint32_t statusAnswer = 0;
    uint32_t features = 0;
    InitializeArguments initialize{};
    ValueArguments getValue{};
    ValueArguments setValue{};
    int initializeCalls = 0;
    int uninitializeCalls = 0;
    // Overwritten by each CAN_Read, so it tells of the latest one only.
    bool readGotTimestamp = false;
    std::deque<Record> received;
    Record lastWritten{};
    int writeCalls = 0;
};
State state;

}  // namespace

STANDIN_EXPORT uint32_t STANDIN_CALL CAN_Initialize(uint16_t channel, uint16_t bitrate,
                                                    uint8_t hardwareType, uint32_t ioPort,
                                                    uint16_t interrupt) {
    // Counted whatever the scripted answer is, so refused attempts show up too.
    ++state.initializeCalls;
    state.initialize = {channel, bitrate, hardwareType, ioPort, interrupt};
    return state.initializeAnswer;
}

// The channel is ignored here: one state serves all channels.
STANDIN_EXPORT uint32_t STANDIN_CALL CAN_Uninitialize(uint16_t) {
    ++state.uninitializeCalls;
    return 0;
}

STANDIN_EXPORT uint32_t STANDIN_CALL CAN_GetStatus(uint16_t) {
    return state.statusAnswer;
}

STANDIN_EXPORT uint32_t STANDIN_CALL CAN_Read(uint16_t, void* message, void* timestamp) {
    // Noted before the queue is looked at, so a read that finds nothing still records it. The
    // timestamp itself is never filled in.
    state.readGotTimestamp = timestamp != nullptr;
    if (state.received.empty()) {
        return QueueEmpty;
    }
    // Copied before the pop, which destroys the front element.
    std::memcpy(message, state.received.front().bytes, RecordSize);
    state.received.pop_front();
    return 0;
}

// Only the latest record is kept; earlier ones survive just in the count.
STANDIN_EXPORT uint32_t STANDIN_CALL CAN_Write(uint16_t, void* message) {
    ++state.writeCalls;
    std::memcpy(state.lastWritten.bytes, message, RecordSize);
    return 0;
}

STANDIN_EXPORT uint32_t STANDIN_CALL CAN_GetValue(uint16_t channel, uint8_t parameter, void* buffer,
                                                  uint32_t length) {
    // Recorded before the check, so a refused query can be read back as well.
    state.getValue = {channel, parameter, length, 0};
    // Parameter 0x16 is the only one answered. A length of 2 returns 0x4000 with the buffer
    // untouched; a length of 8 gets its first four bytes filled.
    if (parameter != 0x16 || length < 4) {
        return IllegalParameter;
    }
    std::memcpy(buffer, &state.features, 4);
    return 0;
}

#ifndef STANDIN_WITHOUT_SETVALUE
// With STANDIN_WITHOUT_SETVALUE defined the symbol is absent, so looking it up fails.
STANDIN_EXPORT uint32_t STANDIN_CALL CAN_SetValue(uint16_t channel, uint8_t parameter, void* buffer,
                                                  uint32_t length) {
    state.setValue = {channel, parameter, length, 0};
    // A one-byte buffer is not read: length is recorded as 1 and value stays 0.
    if (length >= 4) {
        std::memcpy(&state.setValue.value, buffer, 4);
    }
    return 0;
}
#endif

// --- scripting, not part of the vendor's interface ---

STANDIN_EXPORT void StandIn_Reset() {
    // Replaces everything at once: scripted answers, counters and records still queued.
    state = State{};
}
STANDIN_EXPORT void StandIn_SetInitializeAnswer(uint32_t status) {
    state.initializeAnswer = status;
}
STANDIN_EXPORT void StandIn_SetStatusAnswer(uint32_t status) {
    state.statusAnswer = status;
}
STANDIN_EXPORT void StandIn_SetFeatures(uint32_t features) {
    state.features = features;
}
// Copies the 16 bytes, so the caller may reuse its buffer; CAN_Read hands the records out in the
// order pushed.
STANDIN_EXPORT void StandIn_PushReceived(const unsigned char* record) {
    Record r;
    std::memcpy(r.bytes, record, RecordSize);
    state.received.push_back(r);
}
// Before the first write the record is all zeros, and only the returned count of 0 tells that from
// a written one.
STANDIN_EXPORT int StandIn_LastWritten(unsigned char* record) {
    std::memcpy(record, state.lastWritten.bytes, RecordSize);
    return state.writeCalls;
}
// The arguments are those of the latest call, while calls counts all since the last reset. No
// pointer may be null.
STANDIN_EXPORT void StandIn_InitializeArguments(uint16_t* channel, uint16_t* bitrate,
                                                uint8_t* hardwareType, uint32_t* ioPort,
                                                uint16_t* interrupt, int* calls) {
    *channel = state.initialize.channel;
    *bitrate = state.initialize.bitrate;
    *hardwareType = state.initialize.hardwareType;
    *ioPort = state.initialize.ioPort;
    *interrupt = state.initialize.interrupt;
    *calls = state.initializeCalls;
}
STANDIN_EXPORT int StandIn_UninitializeCalls() {
    return state.uninitializeCalls;
}
STANDIN_EXPORT int StandIn_ReadGotTimestamp() {
    return state.readGotTimestamp ? 1 : 0;
}
// which: 0 GetValue, 1 SetValue
STANDIN_EXPORT void StandIn_ValueArguments(int which, uint16_t* channel, uint8_t* parameter,
                                           uint32_t* length, uint32_t* value) {
    // Any value other than 0 selects SetValue.
    const ValueArguments& a = which == 0 ? state.getValue : state.setValue;
    *channel = a.channel;
    *parameter = a.parameter;
    *length = a.length;
    *value = a.value;
}
