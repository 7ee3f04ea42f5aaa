#pragma once

#include "history/ServiceRecords.h"

namespace kv4100 {

// What a front end shows of the service history the session records: the window writes each
// write's line to the Log page and reads the Service page anew.
class ServiceRecordView {
  public:
    virtual ~ServiceRecordView() = default;
    // A read-all ran to its end: the machine's parameters as it found them.
    virtual void SnapshotRecorded(const ParamSnapshot& snapshot) = 0;
    // A write with the value read back (or none, when no reply came).
    virtual void WriteRecorded(const ParamWrite& write) = 0;
};

}  // namespace kv4100
