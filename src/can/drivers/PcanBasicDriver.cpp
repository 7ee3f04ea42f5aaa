#include "can/drivers/PcanBasicDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace kv4100 {

Q_LOGGING_CATEGORY(lcPcanBasic, "kv4100.can.pcanbasic")

// The library uses __stdcall on 32-bit Windows only; x64 and Linux have a single convention.
#if defined(_WIN32) && !defined(_WIN64)
#define KV4100_PCAN_CALL __stdcall
#else
#define KV4100_PCAN_CALL
#endif

// Our own declarations of the library's entry points, from its documented binary interface.
// CanMessage has the library's message record layout, so it is passed through as is.
extern "C" {
using InitializeFn = TPCANStatus(KV4100_PCAN_CALL*)(TPCANHandle, TPCANBaudrate, uint8_t, uint32_t,
                                                    uint16_t);
using ChannelFn = TPCANStatus(KV4100_PCAN_CALL*)(TPCANHandle);
using ReadFn = TPCANStatus(KV4100_PCAN_CALL*)(TPCANHandle, CanMessage*, void* timestamp);
using WriteFn = TPCANStatus(KV4100_PCAN_CALL*)(TPCANHandle, CanMessage*);
using ValueFn = TPCANStatus(KV4100_PCAN_CALL*)(TPCANHandle, uint8_t, void*, uint32_t);
}

struct PcanBasicDriver::Entries {
    InitializeFn initialize = nullptr;
    ChannelFn uninitialize = nullptr;
    ChannelFn getStatus = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
    ValueFn getValue = nullptr;
    ValueFn setValue = nullptr;
};

namespace {

#ifdef Q_OS_WIN
// PEAK's driver package puts the library into the system folder; a copy beside the program is
// taken first. Nothing else is searched: a plain LoadLibrary would also look in the current
// folder and along PATH, where a file of that name must not get into the tool.
QStringList SystemLibraryFiles() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    const QStringList folders = {
        QCoreApplication::applicationDirPath(),
        QDir::fromNativeSeparators(QString::fromWCharArray(system, int(length)))};
    QStringList files;
    for (const QString& folder : folders) {
        for (const char* name : {"PCANBasic.dll", "PCANBASIC64.dll"}) {
            files << QDir(folder).filePath(QLatin1String(name));
        }
    }
    return files;
}
#endif

// "PCANBasic.dll, PCANBASIC64.dll nicht gefunden in C:\Programme\kv4100, C:\Windows\system32"
QString AbsentFilesMessage(const QStringList& paths) {
    QStringList names;
    QStringList folders;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        names << file.fileName();
        folders << QDir::toNativeSeparators(file.absolutePath());
    }
    names.removeDuplicates();
    folders.removeDuplicates();
    return QCoreApplication::translate("PcanBasicDriver", "%1 nicht gefunden in %2")
        .arg(names.join(QStringLiteral(", ")), folders.join(QStringLiteral(", ")));
}

template <typename Fn>
bool Resolve(QLibrary& library, const char* symbol, Fn& target, QStringList& missing) {
    target = reinterpret_cast<Fn>(library.resolve(symbol));
    if (target == nullptr) {
        missing << QString::fromLatin1(symbol);
    }
    return target != nullptr;
}

}  // namespace

PcanBasicDriver::PcanBasicDriver(QList<Candidate> candidates)
    : candidates_(std::move(candidates)) {}

PcanBasicDriver::PcanBasicDriver() : PcanBasicDriver(QList<Candidate>{}) {
#ifdef Q_OS_WIN
    for (const QString& file : SystemLibraryFiles()) {
        candidates_.append({file, -1});
    }
#else
    candidates_.append({QStringLiteral("pcanbasic"), -1});
    // Some driver packages install only the versioned file names.
    candidates_.append({QStringLiteral("pcanbasic"), 4});
    candidates_.append({QStringLiteral("pcanbasic"), 0});
#endif
}

PcanBasicDriver::PcanBasicDriver(const QString& libraryPath)
    : PcanBasicDriver(QList<Candidate>{{libraryPath, -1}}) {}

// The library stays mapped: it may still run threads of its own after the last call.
PcanBasicDriver::~PcanBasicDriver() = default;

bool PcanBasicDriver::IsLoaded() const {
    return entries_ != nullptr;
}

bool PcanBasicDriver::EnsureLoaded() {
    if (entries_) {
        return true;
    }
    QStringList failures;
    QStringList absent;  // files named by their full path that are not there
    for (const Candidate& candidate : std::as_const(candidates_)) {
        if (QDir::isAbsolutePath(candidate.name) && !QFileInfo::exists(candidate.name)) {
            absent << candidate.name;
            continue;
        }
        QString failure;
        if (LoadCandidate(candidate, failure)) {
            loadError_.clear();
            return true;
        }
        failures << failure;
    }
    if (!absent.isEmpty()) {
        failures << AbsentFilesMessage(absent);
    }
    // The versioned names often fail with the same words as the plain one.
    failures.removeDuplicates();
    loadError_ =
        QCoreApplication::translate("PcanBasicDriver", "PCAN-Basic-Bibliothek nicht verfügbar: %1")
            .arg(failures.join(QStringLiteral("; ")));
    return false;
}

bool PcanBasicDriver::LoadCandidate(const Candidate& candidate, QString& failure) {
    if (candidate.version >= 0) {
        library_.setFileNameAndVersion(candidate.name, candidate.version);
    } else {
        library_.setFileName(candidate.name);
    }
    if (!library_.load()) {
        failure = library_.errorString();
        return false;
    }
    auto entries = std::make_unique<Entries>();
    QStringList missing;
    Resolve(library_, "CAN_Initialize", entries->initialize, missing);
    Resolve(library_, "CAN_Uninitialize", entries->uninitialize, missing);
    Resolve(library_, "CAN_GetStatus", entries->getStatus, missing);
    Resolve(library_, "CAN_Read", entries->read, missing);
    Resolve(library_, "CAN_Write", entries->write, missing);
    Resolve(library_, "CAN_GetValue", entries->getValue, missing);
    Resolve(library_, "CAN_SetValue", entries->setValue, missing);
    if (!missing.isEmpty()) {
        failure = QCoreApplication::translate("PcanBasicDriver", "%1 fehlt in %2")
                      .arg(missing.join(QStringLiteral(", ")), library_.fileName());
        library_.unload();
        return false;
    }
    qCInfo(lcPcanBasic).noquote() << "loaded" << library_.fileName();
    entries_ = std::move(entries);
    return true;
}

TPCANStatus PcanBasicDriver::CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate,
                                            uint8_t hardwareType, uint32_t ioPort,
                                            uint16_t interrupt) {
    if (!EnsureLoaded()) {
        return Pcan::NotInitialized;
    }
    initializeStatus_ = entries_->initialize(channel, bitrate, hardwareType, ioPort, interrupt);
    return initializeStatus_;
}

QString PcanBasicDriver::FailureReason() const {
    if (!entries_) {
        return loadError_;
    }
    if (initializeStatus_ == Pcan::HardwareGone) {
        return QCoreApplication::translate(
            "PcanBasicDriver",
            "PCAN-USB-Adapter nicht gefunden oder nicht nutzbar (PCAN-Basic-Status 0x1400)");
    }
    return QCoreApplication::translate("PcanBasicDriver", "PCAN-Basic-Status 0x%1")
        .arg(QString::number(initializeStatus_, 16).toUpper());
}

TPCANStatus PcanBasicDriver::CAN_Uninitialize(TPCANHandle channel) {
    return entries_ ? entries_->uninitialize(channel) : Pcan::NotInitialized;
}

TPCANStatus PcanBasicDriver::CAN_GetStatus(TPCANHandle channel) {
    return entries_ ? entries_->getStatus(channel) : Pcan::NotInitialized;
}

TPCANStatus PcanBasicDriver::CAN_Read(TPCANHandle channel, CanMessage& message) {
    return entries_ ? entries_->read(channel, &message, nullptr) : Pcan::NotInitialized;
}

TPCANStatus PcanBasicDriver::CAN_Write(TPCANHandle channel, const CanMessage& message) {
    if (!entries_) {
        return Pcan::NotInitialized;
    }
    // The library takes a non-const record; hand it a copy rather than casting const away.
    CanMessage copy = message;
    return entries_->write(channel, &copy);
}

TPCANStatus PcanBasicDriver::CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                          uint32_t length) {
    return entries_ ? entries_->getValue(channel, parameter, buffer, length) : Pcan::NotInitialized;
}

TPCANStatus PcanBasicDriver::CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                          uint32_t length) {
    return entries_ ? entries_->setValue(channel, parameter, buffer, length) : Pcan::NotInitialized;
}

}  // namespace kv4100
