#pragma once

#include "params/ParamView.h"

namespace kv4100 {

// A parameter view for code under test whose display nobody looks at.
struct NoParamView : ParamView {
    void ValueTextChanged(int, const QString&) override {}
    void ExportEnabledChanged(bool) override {}
    void CounterMaxChanged(const QString&) override {}
    void ServiceRestChanged(const QString&) override {}
    void ServiceDateChanged(const QString&) override {}
    void ReadAllIncomplete(const QList<int>&) override {}
};

}  // namespace kv4100
