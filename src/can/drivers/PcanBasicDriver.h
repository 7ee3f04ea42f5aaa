#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <memory>

#include "can/AdapterReason.h"
#include "can/TPCANBasic.h"

namespace kv4100 {

// Forwards the seven calls to the adapter vendor's PCAN-Basic library, loaded at run time.
// The library is looked for again on every CAN_Initialize until it has been found, so a
// driver package installed while the tool runs is picked up by the next opening attempt.
// Without a usable library every call answers Pcan::NotInitialized; nothing crashes.
class PcanBasicDriver final : public TPCANBasic, public AdapterReason {
  public:
    // Searches the library under its usual names: on Windows PCANBasic.dll or PCANBASIC64.dll
    // beside the program or in the system folder, elsewhere along the loader's search path.
    PcanBasicDriver();
    // Loads exactly this file (tests, or a library outside the search path).
    explicit PcanBasicDriver(const QString& libraryPath);
    ~PcanBasicDriver() override;

    PcanBasicDriver(const PcanBasicDriver&) = delete;
    PcanBasicDriver& operator=(const PcanBasicDriver&) = delete;

    // Same defaults as the interface, so the call reads the same on the concrete driver.
    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate, uint8_t hardwareType = 0,
                               uint32_t ioPort = 0, uint16_t interrupt = 0) override;
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) override;
    TPCANStatus CAN_GetStatus(TPCANHandle channel) override;
    TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) override;
    TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) override;
    TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;
    TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;

    bool IsLoaded() const;
    // Why the last load attempt failed, in the installed language; empty once the library is
    // loaded.
    QString LoadError() const { return loadError_; }
    // The load failure, or the status the library gave the last opening attempt.
    QString FailureReason() const override;

  private:
    struct Candidate {
        QString name;
        int version;  // -1: no version suffix
    };
    struct Entries;

    explicit PcanBasicDriver(QList<Candidate> candidates);
    bool EnsureLoaded();
    bool LoadCandidate(const Candidate& candidate, QString& failure);

    QList<Candidate> candidates_;
    QLibrary library_;
    std::unique_ptr<Entries> entries_;  // resolved functions; null while no library is loaded
    QString loadError_;
    TPCANStatus initializeStatus_ = Pcan::Ok;
};

}  // namespace kv4100
