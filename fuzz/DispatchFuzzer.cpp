// Any frames, in any order, through the live window: a TfrmMain on a scripted adapter gets
// frames of any identifier, type, length and content through DispatchMessage, main ticks and
// poll ticks at any spacing, and the clicks that start downloads, read parameters, save and
// load files and show records, and downloads carried to their end so that the record bodies
// reach the lists, the detail views and the CSV files. Each input starts from a fresh window, so
// a finding replays.
#include <fuzzer/FuzzedDataProvider.h>

#include <QListWidget>
#include <QTableWidget>
#include <array>
#include <memory>

#include "FakeClock.h"
#include "FuzzSupport.h"
#include "ScriptedAdapter.h"
#include "app/fMain.h"
#include "can/Protocol.h"
#include "records/Crc8.h"
#include "ui_fMain.h"

using namespace kv4100;

namespace {

// Identifiers the tool gives a meaning to, so that the fuzzer reaches the handlers quickly.
constexpr std::array<uint32_t, 34> KnownIds = {0x000,
                                               0x00F,
                                               0x010,
                                               0x011,
                                               0x012,
                                               0x013,
                                               0x020,
                                               0x021,
                                               0x022,
                                               0x023,
                                               0x101,
                                               0x102,
                                               0x103,
                                               0x104,
                                               0x110,
                                               0x200,
                                               0x201,
                                               0x202,
                                               0x203,
                                               0x204,
                                               0x205,
                                               0x206,
                                               0x207,
                                               0x210,
                                               0x211,
                                               0x212,
                                               0x213,
                                               Id::RecordRequest,
                                               Id::RecordFrameBase,
                                               Id::RecordFrameEnd - 1,
                                               Id::RecordFrameEnd,
                                               0x01000003,
                                               0x01000004,
                                               0xFFFFFFFF};

uint32_t ChooseIdentifier(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeIntegral<uint32_t>();
        case 1:
            return in.PickValueInArray(KnownIds);
        case 2: {
            const auto record = in.ConsumeIntegral<uint16_t>();
            return RecordFrameIdentifier(record, in.ConsumeIntegralInRange<uint8_t>(0, 15));
        }
        default:
            return Id::RecordFrameBase + in.ConsumeIntegralInRange<uint32_t>(0, 0x200);
    }
}

CanMessage ChooseFrame(FuzzedDataProvider& in) {
    CanMessage m;
    m.id = ChooseIdentifier(in);
    m.type = in.ConsumeIntegral<uint8_t>();
    m.length = in.ConsumeBool() ? 8 : in.ConsumeIntegral<uint8_t>();  // also beyond 8
    for (uint8_t& b : m.data) {
        b = in.ConsumeIntegral<uint8_t>();
    }
    return m;
}

// A parameter reply as the main board sends it (value, then index), to reach the transfer's
// states.
CanMessage ParamReplyFrame(uint16_t index, int32_t value) {
    return Frame(Id::ParamReply, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                  uint8_t(value >> 24), uint8_t(index), uint8_t(index >> 8), 0, 0});
}

CanMessage ChooseParamReply(FuzzedDataProvider& in) {
    const auto index = in.ConsumeIntegralInRange<uint16_t>(0, 70);
    return ParamReplyFrame(index, in.ConsumeIntegral<int32_t>());
}

// The main board answers a whole log at once: every record of the ring with a body from one
// template whose number counts up and whose CRC is sealed (or, if the fuzzer says so, not).
// With `plausible` the records are ones the lists show: sealed, a positive number, a valid date
// (and time) in BCD; every other byte stays the fuzzer's.
void SendWholeLog(TfrmMain& window, FuzzedDataProvider& in, bool castration,
                  bool plausible = false) {
    const int pieces = castration ? 3 : 2;
    const int records = castration ? 4000 : 1500;
    const uint8_t firstPiece = castration ? 5 : 1;
    std::array<uint8_t, 24> body{};
    const auto bytes = in.ConsumeBytes<uint8_t>(size_t(pieces * 8));
    std::copy(bytes.begin(), bytes.end(), body.begin());
    const bool sealed = plausible || in.ConsumeBool();
    if (plausible) {
        const auto bcd = [](int v) { return uint8_t((v / 10) << 4 | v % 10); };
        body[3] &= 0x1F;
        body[4] = bcd(1 + body[4] % 28);
        body[5] = bcd(1 + body[5] % 12);
        body[6] = bcd(body[6] % 100);
        if (castration) {
            body[8] = bcd(body[8] % 60);
            body[9] = bcd(body[9] % 60);
            body[10] = bcd(body[10] % 24);
        }
    }
    const int32_t firstNumber = int32_t(body[0] | body[1] << 8 | body[2] << 16 | body[3] << 24);
    for (int slot = 0; slot < records; ++slot) {
        const auto number = uint32_t(firstNumber) + uint32_t(slot);
        for (int i = 0; i < 4; ++i) {
            body[size_t(i)] = uint8_t(number >> (8 * i));
        }
        if (sealed) {
            body[size_t(pieces * 8 - 1)] = Crc8(body.data(), size_t(pieces * 8 - 1));
        }
        for (int p = 0; p < pieces; ++p) {
            CanMessage m =
                EncodeRecordFrame(uint16_t(slot), uint8_t(firstPiece + p), body.data() + p * 8);
            m.type = FrameType::Extended;
            window.DispatchMessage(m);
        }
    }
}

void Select(QListWidget& list, FuzzedDataProvider& in) {
    list.setCurrentRow(in.ConsumeIntegralInRange(-1, list.count()));
}

// A download that runs to its end, so that fuzzed record bodies reach the list lines, the
// detail views and the CSV files: the adapter opens and the main board is heard, the user starts
// the download (the daily one waits for parameter 28, the newest record's number), the main
// board answers the whole log, the ticks go on, a record is shown and the list is exported.
// Left to chance, these steps almost never line up.
void CompleteDownload(TfrmMain& window, ScriptedAdapter& adapter, FakeClock& clock,
                      FuzzedDataProvider& in, bool castration) {
    const auto tick = [&] {
        clock.Advance(std::chrono::milliseconds(100));
        window.Timer1Timer();
    };
    adapter.initializeResult = Pcan::Ok;
    adapter.statusResult = Pcan::Ok;
    adapter.incoming.push_back(Frame(0x010, {0}));  // the main board's status
    tick();
    if (castration) {
        window.spAufzKLoadClick();
    } else {
        window.spAufzLoadClick();
        const auto newest = in.ConsumeIntegralInRange<int32_t>(1, 1500);
        window.DispatchMessage(ParamReplyFrame(28, newest));
    }
    SendWholeLog(window, in, castration, true);  // broken bodies are the other steps' part
    adapter.incoming.push_back(Frame(0x010, {0}));
    tick();
    QListWidget& list = castration ? *window.Form().lstAufzK : *window.Form().lstAufz;
    if (list.count() > 0) {
        list.setCurrentRow(in.ConsumeIntegralInRange(0, list.count() - 1));
    }
    if (castration) {
        window.spAufzKSaveClick();
    } else {
        window.spAufzSaveClick();
    }
}

void Click(TfrmMain& window, FuzzDialogs& dialogs, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 13)) {
        case 0:
            window.spAufzKLoadClick();
            break;
        case 1:
            window.spAufzLoadClick();
            break;
        case 2:
            window.spParLeseClick();
            break;
        case 3:
            window.spSetZeitClick();
            break;
        case 4:
            window.lbCANDongleDblClick();
            break;
        case 5:
            window.spAufzSaveClick();
            break;
        case 6:
            window.spAufzKSaveClick();
            break;
        case 7:
            window.spParSaveClick();
            break;
        case 8:
            window.spParLoadClick();
            break;
        case 9:
            window.spParPrintClick();
            break;
        case 10:
            Select(*window.Form().lstAufz, in);
            break;
        case 11:
            Select(*window.Form().lstAufzK, in);
            break;
        default: {
            window.Form().grdParam->setCurrentCell(in.ConsumeIntegralInRange(-1, 64), 2);
            dialogs.answerText = QString::fromStdString(in.ConsumeRandomLengthString(16));
            dialogs.answerYes = in.ConsumeBool();  // to an implausible value
            window.grdParamDblClick();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartQtForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    FakeClock clock;
    FuzzDialogs dialogs;
    auto* adapter = new ScriptedAdapter;  // owned by the window
    TfrmMain::Services services;
    services.createAdapter = [adapter] { return std::unique_ptr<TPCANBasic>(adapter); };
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.locale = in.ConsumeBool() ? QLocale(QLocale::German) : QLocale(QLocale::English);
    if (in.ConsumeBool()) {
        services.arguments = {QStringLiteral("service")};
    }
    services.openDocument = [](const QString&) { return true; };
    TfrmMain window(std::move(services));
    window.Timer1().stop();
    window.Timer2().stop();

    std::array<bool, 2> downloadsCompleted{};
    while (in.remaining_bytes() > 0) {
        const int op = in.ConsumeIntegralInRange(0, 17);
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                window.DispatchMessage(ChooseFrame(in));
                break;
            case 6:
                window.DispatchMessage(ChooseParamReply(in));
                break;
            case 7:
            case 8:
                // Frames wait in the adapter and go through the read pump of the next tick.
                adapter->incoming.push_back(ChooseFrame(in));
                [[fallthrough]];
            case 9:
                clock.Advance(std::chrono::milliseconds(in.ConsumeIntegralInRange(0, 4000)));
                window.Timer1Timer();
                break;
            case 10:
                window.Timer2Timer();
                break;
            case 11:
                Click(window, dialogs, in);
                break;
            case 12:
                SendWholeLog(window, in, true);
                break;
            case 13:
                SendWholeLog(window, in, false);
                break;
            case 14:
                adapter->initializeResult = in.ConsumeBool() ? Pcan::Ok : Pcan::HardwareGone;
                adapter->statusResult = in.ConsumeBool() ? Pcan::Ok : Pcan::HardwareGone;
                break;
            case 16:
            case 17:
                // One of each per input: a whole download with its list and CSV file takes a
                // second or more under the sanitizers, and more of them find nothing new.
                if (!downloadsCompleted[op - 16]) {
                    downloadsCompleted[op - 16] = true;
                    CompleteDownload(window, *adapter, clock, in, op == 16);
                }
                break;
            default:
                // The user or a daylight-saving switch moves the wall clock alone.
                clock.SetLocal(clock.LocalNow().addSecs(in.ConsumeIntegralInRange(-7200, 7200)));
                break;
        }
        adapter->written.clear();
    }
    return 0;
}
