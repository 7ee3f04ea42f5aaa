/*
 * Forwards each driver call to the wrapped driver and books successful reads and outgoing record
 * requests into one set of counts. Reads mark the pieces of each castration record in a bit mask
 * per slot; a later single-record request looks at that mask to tell a needed retry from a wasted
 * one. Requests set the retry flag and reads consult it, so counts, masks and flag have to be
 * reset together.
 */
#include "MeteredAdapter.h"

#include "can/Protocol.h"
#include "sim/RecordBurst.h"
#include "sim/WireTiming.h"

namespace kv4100 {
namespace {

// Pieces 5, 6 and 7 map to bits 0, 1 and 2, so a record that arrived whole has the mask 0x7.
constexpr uint8_t FirstCastrationPiece = 5;
constexpr uint8_t AllCastrationPieces = 0x7;

}  // namespace

MeteredAdapter::MeteredAdapter(std::unique_ptr<TPCANBasic> driver) : driver_(std::move(driver)) {
    Restart();
}

void MeteredAdapter::Restart() {
    counts_ = {};
    pieces_.fill(0);
    retrying_ = false;
}

TPCANStatus MeteredAdapter::CAN_Read(TPCANHandle channel, CanMessage& message) {
    const TPCANStatus status = driver_->CAN_Read(channel, message);
    if (status != Pcan::Ok) {
        return status;
    }
    const auto wire = WireTime(message);
    const bool record = message.id >= Id::RecordFrameBase && message.id < Id::RecordFrameEnd;
    ++counts_.framesRead;
    counts_.deviceWireTime += wire;
    if (record || !retrying_) {
        counts_.downloadWireTime += wire;
    }
    if (record) {
        ++counts_.recordFramesRead;
        counts_.recordWireTime += wire;
        NoteCastrationPiece(message);
    }
    return status;
}

TPCANStatus MeteredAdapter::CAN_Write(TPCANHandle channel, const CanMessage& message) {
    if (message.id == Id::RecordRequest) {
        // Noted before the driver answers, so a request it turns down counts too.
        NoteRequest(message);
    }
    return driver_->CAN_Write(channel, message);
}

void MeteredAdapter::NoteRequest(const CanMessage& m) {
    // Little-endian. The casts come before the shifts so that a high bit in byte 3 cannot overflow
    // a signed int.
    const uint32_t first = uint32_t(m.data[0]) | uint32_t(m.data[1]) << 8 |
                           uint32_t(m.data[2]) << 16 | uint32_t(m.data[3]) << 24;
    const int count = m.data[4] | m.data[5] << 8;
    ++counts_.recordRequests;
    counts_.singleRecordRequests += count == 1;
    // Requests for other records are counted above but leave the retry flag and the masks alone.
    if (first < CastrationRequestBase) {
        return;
    }
    const auto slot = size_t((first - CastrationRequestBase) % CastrationSlots);
    retrying_ = count == 1;
    if (count != 1) {
        pieces_.fill(0);  // a new download
    } else if (pieces_[slot] == AllCastrationPieces) {
        ++counts_.retriesForWholeRecords;
    } else {
        ++counts_.retriesForLostRecords;
    }
}

void MeteredAdapter::NoteCastrationPiece(const CanMessage& m) {
    const RecordFrameId where = SplitRecordFrameIdentifier(m.id);
    const int piece = int(where.piece) - FirstCastrationPiece;
    if (piece < 0 || piece > 2) {
        return;
    }
    // Piece 6 sets 1 << 1 = 2. A piece that arrives twice changes nothing, and the modulo keeps
    // the index below 4000.
    pieces_[where.record % CastrationSlots] |= uint8_t(1u << piece);
}

TPCANStatus MeteredAdapter::CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate,
                                           uint8_t hardwareType, uint32_t ioPort,
                                           uint16_t interrupt) {
    return driver_->CAN_Initialize(channel, bitrate, hardwareType, ioPort, interrupt);
}

TPCANStatus MeteredAdapter::CAN_Uninitialize(TPCANHandle channel) {
    return driver_->CAN_Uninitialize(channel);
}

TPCANStatus MeteredAdapter::CAN_GetStatus(TPCANHandle channel) {
    return driver_->CAN_GetStatus(channel);
}

TPCANStatus MeteredAdapter::CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                         uint32_t length) {
    return driver_->CAN_GetValue(channel, parameter, buffer, length);
}

TPCANStatus MeteredAdapter::CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                         uint32_t length) {
    return driver_->CAN_SetValue(channel, parameter, buffer, length);
}

}  // namespace kv4100
