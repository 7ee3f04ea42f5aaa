#pragma once

#include <QString>

#include "archive/ReadOut.h"

namespace kv4100 {

// What a front end shows of the archive's merges: the window in its status line and on the Log
// page, the command line on standard error.
class ArchiveView {
  public:
    virtual ~ArchiveView() = default;
    // One line: what a merge added, or why it could not take place.
    virtual void ArchiveMessage(const QString& text) = 0;
    // The archive holds new records: an open archive page reads them again.
    virtual void ArchiveChanged() = 0;
    // A download of the machine's `log` has been archived as a read-out, whether or not it
    // brought records the archive did not hold.
    virtual void ReadOutArchived(const QString& serial, ReadOutLog log) {
        Q_UNUSED(serial);
        Q_UNUSED(log);
    }
    // A finished download, a snapshot of the parameters or a write was not archived (the
    // message says why); comes before that message.
    virtual void RecordsNotArchived() {}
};

}  // namespace kv4100
