#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "can/TPCANBasic.h"

namespace kv4100 {

// Sits between the window and its real driver and counts what crosses it: every frame the tool
// reads (and the bus time it took), the record requests it sends, and for the castration log
// whether each single-record retry asked for a record that was really still missing pieces.
// The window sees the driver's answers unchanged.
class MeteredAdapter final : public TPCANBasic {
  public:
    static constexpr int CastrationSlots = 4000;

    explicit MeteredAdapter(std::unique_ptr<TPCANBasic> driver);

    struct Counts {
        int64_t framesRead = 0;
        int64_t recordFramesRead = 0;
        std::chrono::microseconds deviceWireTime{0};  // of every frame read
        std::chrono::microseconds recordWireTime{0};  // of the record frames among them
        // The bus time the download needed: every frame up to the first retry (the status
        // frames share the bus with the burst and delay it), then the record frames alone.
        std::chrono::microseconds downloadWireTime{0};
        int recordRequests = 0;
        int singleRecordRequests = 0;  // the retries: one record each
        // Castration retries for a record that still missed a piece (so it was lost on the
        // way), and retries for one that had arrived whole (wasted bus time).
        int retriesForLostRecords = 0;
        int retriesForWholeRecords = 0;
    };

    // Starts the counts afresh, e.g. at the click that starts a download.
    void Restart();
    const Counts& Now() const { return counts_; }

    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate, uint8_t hardwareType,
                               uint32_t ioPort, uint16_t interrupt) override;
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) override;
    TPCANStatus CAN_GetStatus(TPCANHandle channel) override;
    TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) override;
    TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) override;
    TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;
    TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;

  private:
    void NoteRequest(const CanMessage& message);
    void NoteCastrationPiece(const CanMessage& message);

    std::unique_ptr<TPCANBasic> driver_;
    Counts counts_;
    // Per castration slot: the pieces received since the download started.
    std::array<uint8_t, CastrationSlots> pieces_{};
    bool retrying_ = false;
};

}  // namespace kv4100
