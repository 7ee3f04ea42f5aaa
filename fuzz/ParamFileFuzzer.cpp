// Any bytes as a parameter file: read as the tool reads a file (UTF-8, a byte-order mark kept),
// parsed, and applied to the parameter transfer, which writes the editable values to the device
// and puts every value text into the grid.
#include <QLocale>
#include <QStringDecoder>
#include <cstdint>

#include "FakeClock.h"
#include "FuzzSupport.h"
#include "NoParamView.h"
#include "params/ParamFile.h"
#include "params/ParamTransfer.h"

using namespace kv4100;

namespace {

// Takes what the transfer shows and forgets it.
// A device that is either up and takes every frame, or not there at all.
class DeviceStandIn final : public DeviceLink {
  public:
    explicit DeviceStandIn(bool up) : up_(up) {}
    void SendFrame(const CanMessage&) override {}
    bool AdapterConnected() const override { return up_; }
    bool MainBoardAlive() const override { return up_; }

  private:
    bool up_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartQtForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the user's locale and whether the device is there to write to.
    const uint8_t setting = data[0];
    const QLocale locale = setting & 1 ? QLocale(QLocale::German) : QLocale(QLocale::English);
    const bool deviceUp = setting & 2;

    FakeClock clock;
    NoParamView view;
    DeviceStandIn device{deviceUp};
    ParamTransfer transfer(clock, device, view, locale);

    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text =
        decode(QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const ParamFileContent content = ParseParamFile(text);
    const ParamImport import =
        ApplyParamImport(transfer, content, FuzzFolder() + QStringLiteral("/device.kv4100"));
    // What the window does next: the read-all, and the messages it would show.
    if (import.error.isEmpty()) {
        transfer.StartReadAll();
        transfer.ReadAllTick();
        transfer.SendPendingParamRequest();
    }
    (void)import.notWrittenMessage.size();
    return 0;
}
