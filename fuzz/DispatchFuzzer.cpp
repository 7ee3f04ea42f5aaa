// Any frames, in any order, through the live window: a TfrmMain on a scripted adapter gets
// frames of any identifier, type, length and content through its session's dispatch, main ticks
// and poll ticks at any spacing through its timers, the clicks on its buttons that start
// downloads, read parameters, save and load files and show records, and downloads carried to
// their end so that the record bodies reach the lists, the detail views and the CSV files. Each
// input starts from a fresh window, so a finding replays. A whole window for every input makes
// this the slow one of the fuzzers; SessionFuzzer.cpp drives the session alone, far faster.
#include <fuzzer/FuzzedDataProvider.h>

#include <QListWidget>
#include <QTableWidget>
#include <array>
#include <memory>

#include "FakeClock.h"
#include "FuzzFrames.h"
#include "FuzzSupport.h"
#include "ScriptedAdapter.h"
#include "WidgetInput.h"
#include "app/fMain.h"
#include "can/Protocol.h"
#include "ui_fMain.h"

using namespace kv4100;

namespace {

void SendWholeLog(TfrmMain& window, FuzzedDataProvider& in, bool castration,
                  bool plausible = false) {
    kv4100::SendWholeLog(in, castration, plausible,
                         [&window](const CanMessage& m) { window.Session().Dispatch(m); });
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
        FireTimer(window.Timer1());
    };
    adapter.initializeResult = Pcan::Ok;
    adapter.statusResult = Pcan::Ok;
    adapter.incoming.push_back(Frame(0x010, {0}));  // the main board's status
    tick();
    if (castration) {
        window.Form().spAufzKLoad->click();
    } else {
        window.Form().spAufzLoad->click();
        const auto newest = in.ConsumeIntegralInRange<int32_t>(1, 1500);
        window.Session().Dispatch(ParamReplyFrame(28, newest));
    }
    SendWholeLog(window, in, castration, true);  // broken bodies are the other steps' part
    adapter.incoming.push_back(Frame(0x010, {0}));
    tick();
    QListWidget& list = castration ? *window.Form().lstAufzK : *window.Form().lstAufz;
    if (list.count() > 0) {
        list.setCurrentRow(in.ConsumeIntegralInRange(0, list.count() - 1));
    }
    if (castration) {
        window.Form().spAufzKSave->click();
    } else {
        window.Form().spAufzSave->click();
    }
}

void Click(TfrmMain& window, FuzzDialogs& dialogs, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 13)) {
        case 0:
            window.Form().spAufzKLoad->click();
            break;
        case 1:
            window.Form().spAufzLoad->click();
            break;
        case 2:
            window.Form().spParLese->click();
            break;
        case 3:
            window.Form().spSetZeit->click();
            break;
        case 4:
            DoubleClick(*window.Form().lbCANDongle);
            break;
        case 5:
            window.Form().spAufzSave->click();
            break;
        case 6:
            window.Form().spAufzKSave->click();
            break;
        case 7:
            window.Form().spParSave->click();
            break;
        case 8:
            window.Form().spParLoad->click();
            break;
        case 9:
            window.Form().spParPrint->click();
            break;
        case 10:
            Select(*window.Form().lstAufz, in);
            break;
        case 11:
            Select(*window.Form().lstAufzK, in);
            break;
        default: {
            QTableWidget& grid = *window.Form().grdParam;
            grid.setCurrentCell(in.ConsumeIntegralInRange(-1, 64), 2);
            dialogs.answerText = QString::fromStdString(in.ConsumeRandomLengthString(16));
            dialogs.answerYes = in.ConsumeBool();  // to an implausible value
            emit grid.cellDoubleClicked(grid.currentRow(), grid.currentColumn());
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
                window.Session().Dispatch(ChooseFrame(in));
                break;
            case 6:
                window.Session().Dispatch(ChooseParamReply(in));
                break;
            case 7:
            case 8:
                // Frames wait in the adapter and go through the read pump of the next tick.
                adapter->incoming.push_back(ChooseFrame(in));
                [[fallthrough]];
            case 9:
                clock.Advance(std::chrono::milliseconds(in.ConsumeIntegralInRange(0, 4000)));
                FireTimer(window.Timer1());
                break;
            case 10:
                FireTimer(window.Timer2());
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
