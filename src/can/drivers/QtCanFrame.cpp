/*
 * Translates between the adapter's CanMessage record and Qt's QCanBusFrame, one stateless function
 * for each direction, with the payload bounded by the size of the record's data array.
 */
#include "can/drivers/QtCanFrame.h"

#include <QByteArray>
#include <algorithm>

namespace kv4100 {

std::optional<CanMessage> ToCanMessage(const QCanBusFrame& frame) {
    if (frame.frameType() != QCanBusFrame::DataFrame || !frame.isValid()) {
        return std::nullopt;
    }
    const QByteArray payload = frame.payload();
    // Must come before the copy below, which takes its length from the payload and would otherwise
    // write past the end of data.
    if (payload.size() > static_cast<qsizetype>(sizeof(CanMessage::data))) {
        return std::nullopt;
    }
    CanMessage message;
    message.id = frame.frameId();
    message.type = frame.hasExtendedFrameFormat() ? FrameType::Extended : FrameType::Standard;
    message.length = static_cast<uint8_t>(payload.size());
    std::copy(payload.cbegin(), payload.cend(), reinterpret_cast<char*>(message.data));
    return message;
}

QCanBusFrame ToQCanBusFrame(const CanMessage& message) {
    // A record whose length exceeds its data array is cut to the array: with eight bytes of data,
    // a length of 12 reads 8.
    const auto length = std::min<size_t>(message.length, sizeof(message.data));
    QCanBusFrame frame(message.id, QByteArray(reinterpret_cast<const char*>(message.data),
                                              static_cast<qsizetype>(length)));
    // The constructor guesses the format from the identifier's size; the record states it.
    frame.setExtendedFrameFormat((message.type & FrameType::Extended) != 0);
    return frame;
}

}  // namespace kv4100
