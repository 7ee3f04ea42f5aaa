#pragma once

#include <utility>

#include "can/AdapterReason.h"
#include "can/TPCANBasic.h"

namespace kv4100 {

// Stands in for an adapter that cannot be had (an unknown KV4100_CAN choice): every call fails,
// so the adapter box shows red and the tool keeps trying once a second; the reason says why.
class UnavailableAdapter final : public TPCANBasic, public AdapterReason {
  public:
    static constexpr TPCANStatus NoDriver = 0x4000000;

    explicit UnavailableAdapter(QString reason = {}) : reason_(std::move(reason)) {}
    QString FailureReason() const override { return reason_; }
    bool FailureIsFinal() const override { return true; }

    TPCANStatus CAN_Initialize(TPCANHandle, TPCANBaudrate, uint8_t, uint32_t, uint16_t) override {
        return NoDriver;
    }
    TPCANStatus CAN_Uninitialize(TPCANHandle) override { return NoDriver; }
    TPCANStatus CAN_GetStatus(TPCANHandle) override { return NoDriver; }
    TPCANStatus CAN_Read(TPCANHandle, CanMessage&) override { return NoDriver; }
    TPCANStatus CAN_Write(TPCANHandle, const CanMessage&) override { return NoDriver; }
    TPCANStatus CAN_GetValue(TPCANHandle, uint8_t, void*, uint32_t) override { return NoDriver; }
    TPCANStatus CAN_SetValue(TPCANHandle, uint8_t, void*, uint32_t) override { return NoDriver; }

  private:
    QString reason_;
};

}  // namespace kv4100
