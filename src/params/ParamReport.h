#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "can/Protocol.h"
#include "params/ParDefs.h"

namespace kv4100 {

// The printable HTML page of the parameter grid: a header, six lines per grid row, a footer.
QStringList BuildParamReport(const std::array<ParamGridRow, ParamCount>& grid);

// "Print_yymmdd_hhnns.htm": the seconds without a leading zero, so at most one file a second.
QString ReportFileName(const QDateTime& localNow);

}  // namespace kv4100
