#include "diagnostics/TraceWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kv4100 {

namespace {
constexpr qsizetype BufferReserve = 256 * 1024;  // a second of a full bus is about 120 kB
}

TraceWriter::TraceWriter(QByteArray interfaceName) : interfaceName_(interfaceName.left(40)) {}

TraceWriter::~TraceWriter() {
    Stop();
}

QString TraceWriter::Start(const QString& path, const QDateTime& wallStart, MonoTime monoStart) {
    Stop();
    stopMessage_.clear();
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: a full disk shows at the write itself, not at a later flush.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return QCoreApplication::translate("TraceWriter",
                                           "Aufzeichnung kann nicht angelegt werden: %1 (%2)")
            .arg(QDir::toNativeSeparators(path), file->errorString());
    }
    file_ = std::move(file);
    path_ = path;
    startMicros_ = wallStart.toMSecsSinceEpoch() * 1000;
    monoStart_ = monoStart;
    lastWrite_ = monoStart;
    written_ = 0;
    prefix_.clear();
    buffer_.clear();
    buffer_.reserve(BufferReserve);
    return {};
}

void TraceWriter::Tick(MonoTime now) {
    if (!file_ || now - lastWrite_ < FlushInterval) {
        return;
    }
    lastWrite_ = now;
    WriteBuffer();
}

void TraceWriter::Stop() {
    if (!file_) {
        return;
    }
    if (WriteBuffer()) {
        file_->close();
        file_.reset();
    }
}

QString TraceWriter::TakeStopMessage() {
    return std::exchange(stopMessage_, QString());
}

bool TraceWriter::WriteBuffer() {
    // An open file whose folder was removed takes every write and keeps nothing.
    if (!QFileInfo::exists(path_)) {
        Fail(QCoreApplication::translate("TraceWriter",
                                         "Aufzeichnung beendet: %1 ist nicht mehr vorhanden.")
                 .arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    if (buffer_.isEmpty()) {
        return true;
    }
    const qint64 done = file_->write(buffer_);
    if (done != buffer_.size()) {
        // A line cut by a full disk would be a bad line for every reader: end at the last whole
        // one.
        const qsizetype whole = done > 0 ? buffer_.lastIndexOf('\n', done - 1) + 1 : 0;
        file_->resize(written_ + whole);
        Fail(QCoreApplication::translate(
                 "TraceWriter",
                 "Aufzeichnung beendet: %1 kann nicht geschrieben werden (%2). "
                 "Die Frames bis dahin sind gespeichert.")
                 .arg(QDir::toNativeSeparators(path_), file_->errorString()));
        return false;
    }
    written_ += done;
    buffer_.clear();
    return true;
}

void TraceWriter::Fail(const QString& message) {
    stopMessage_ = message;
    buffer_.clear();
    buffer_.squeeze();
    file_->close();
    file_.reset();
}

}  // namespace kv4100
