#include "sim/StatusSchedule.h"

#include <array>

namespace kv4100 {
namespace {

using std::chrono::milliseconds;
using enum Node;

constexpr std::array Schedule = {
    // main board: commands to the other boards, its own heartbeat, the display content
    PeriodicFrame{0x010, MainBoard, milliseconds(250), milliseconds(3)},
    PeriodicFrame{0x012, MainBoard, milliseconds(500), milliseconds(41)},
    PeriodicFrame{0x020, MainBoard, milliseconds(250), milliseconds(7)},
    PeriodicFrame{0x022, MainBoard, milliseconds(500), milliseconds(83)},
    PeriodicFrame{0x101, MainBoard, milliseconds(500), milliseconds(11)},
    PeriodicFrame{0x110, MainBoard, milliseconds(500), milliseconds(157)},
    PeriodicFrame{0x200, MainBoard, milliseconds(200), milliseconds(13)},
    PeriodicFrame{0x202, MainBoard, milliseconds(200), milliseconds(15)},
    PeriodicFrame{0x204, MainBoard, milliseconds(200), milliseconds(17)},
    PeriodicFrame{0x206, MainBoard, milliseconds(200), milliseconds(19)},
    // the pulse lamp: every 100 ms while a count is shown, otherwise every 500 ms
    PeriodicFrame{0x210, MainBoard, milliseconds(100), milliseconds(23)},
    PeriodicFrame{0x212, MainBoard, milliseconds(500), milliseconds(211)},
    PeriodicFrame{Id::ClockBroadcast, MainBoard, milliseconds(1000), milliseconds(500)},
    // display: acknowledges each field and reports its keys
    PeriodicFrame{0x201, DisplayNode, milliseconds(200), milliseconds(29)},
    PeriodicFrame{0x203, DisplayNode, milliseconds(200), milliseconds(31)},
    PeriodicFrame{0x205, DisplayNode, milliseconds(200), milliseconds(37)},
    PeriodicFrame{0x207, DisplayNode, milliseconds(200), milliseconds(43)},
    PeriodicFrame{0x211, DisplayNode, milliseconds(500), milliseconds(101)},
    PeriodicFrame{0x213, DisplayNode, milliseconds(500), milliseconds(307)},
    // heater and gas sensor: status and a second frame of raw readings
    PeriodicFrame{Id::HeaterStatus, HeaterNode, milliseconds(200), milliseconds(47)},
    PeriodicFrame{0x023, HeaterNode, milliseconds(500), milliseconds(131)},
    PeriodicFrame{Id::GasSensorStatus, GasSensorNode, milliseconds(200), milliseconds(53)},
    PeriodicFrame{0x013, GasSensorNode, milliseconds(500), milliseconds(173)},
};

}  // namespace

std::span<const PeriodicFrame> StatusSchedule() {
    return Schedule;
}

}  // namespace kv4100
