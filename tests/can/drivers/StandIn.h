/*
 * Scripts and inspects a substitute adapter library through the StandIn_ functions it exports. The
 * constructor loads and resets the library; after that each method resolves its function by name
 * and calls it, so the state lives in the library, not in this object. A driver that loads the
 * same file in the same process meets that state. Answers are therefore set before the driver call
 * they shape, and arguments read after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLibrary>
#include <QString>
#include <array>
#include <cstdint>

namespace kv4100::test {

using Record = std::array<unsigned char, 16>;

// The scripting side of the stand-in library at one path.
class StandIn {
  public:
    explicit StandIn(const QString& path) : library_(path) {
        // GoogleTest's ASSERT macros cannot be used in a constructor, hence ADD_FAILURE and a
        // return, which keeps the reset below from being called through a null pointer.
        if (!library_.load()) {
            ADD_FAILURE() << library_.errorString().toStdString();
            return;
        }
        reinterpret_cast<void (*)()>(library_.resolve("StandIn_Reset"))();
    }

    // The cast is unchecked: Fn must match the exported function's signature exactly.
    template <typename Fn>
    Fn Get(const char* name) {
        auto fn = reinterpret_cast<Fn>(library_.resolve(name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    void SetStatusAnswer(uint32_t s) { Get<void (*)(uint32_t)>("StandIn_SetStatusAnswer")(s); }
    void SetInitializeAnswer(uint32_t s) {
        Get<void (*)(uint32_t)>("StandIn_SetInitializeAnswer")(s);
    }
    void SetFeatures(uint32_t f) { Get<void (*)(uint32_t)>("StandIn_SetFeatures")(f); }
    void PushReceived(const Record& r) {
        Get<void (*)(const unsigned char*)>("StandIn_PushReceived")(r.data());
    }
    Record LastWritten(int* writeCalls = nullptr) {
        Record r{};
        const int calls = Get<int (*)(unsigned char*)>("StandIn_LastWritten")(r.data());
        if (writeCalls) {
            *writeCalls = calls;
        }
        return r;
    }
    int ReadGotTimestamp() { return Get<int (*)()>("StandIn_ReadGotTimestamp")(); }
    int UninitializeCalls() { return Get<int (*)()>("StandIn_UninitializeCalls")(); }

    // The hardware arguments start at all ones, so a zero that was reported differs from a field
    // left untouched.
    struct InitializeArguments {
        uint16_t channel = 0, bitrate = 0;
        uint8_t hardwareType = 0xFF;
        uint32_t ioPort = 0xFFFFFFFF;
        uint16_t interrupt = 0xFFFF;
        int calls = 0;
    };
    InitializeArguments Initialize() {
        InitializeArguments a;
        Get<void (*)(uint16_t*, uint16_t*, uint8_t*, uint32_t*, uint16_t*, int*)>(
            "StandIn_InitializeArguments")(&a.channel, &a.bitrate, &a.hardwareType, &a.ioPort,
                                           &a.interrupt, &a.calls);
        return a;
    }

    struct ValueArguments {
        uint16_t channel = 0;
        uint8_t parameter = 0;
        uint32_t length = 0, value = 0;
    };
    ValueArguments Value(int which) {
        ValueArguments a;
        Get<void (*)(int, uint16_t*, uint8_t*, uint32_t*, uint32_t*)>("StandIn_ValueArguments")(
            which, &a.channel, &a.parameter, &a.length, &a.value);
        return a;
    }

  private:
    // QLibrary does not unload on destruction, so library state can outlive this object; the reset
    // in the constructor gives the next test a fresh start.
    QLibrary library_;
};

}  // namespace kv4100::test
