#pragma once

#include <QList>
#include <QString>

namespace kv4100 {

// What the parameter transfer shows; the window implements it, tests record it.
class ParamView {
  public:
    virtual ~ParamView() = default;
    virtual void ValueTextChanged(int index, const QString& text) = 0;  // grid column "Wert"
    virtual void ExportEnabledChanged(bool enabled) = 0;                // spParPrint, spParSave
    virtual void CounterMaxChanged(const QString& text) = 0;            // edZaehlerSumme
    virtual void ServiceRestChanged(const QString& text) = 0;           // edServiceRestAnz
    virtual void ServiceDateChanged(const QString& text) = 0;           // edServiceDatum
    // A read-all ended without these indices: the main board never answered them. Their rows
    // stay marked until a value arrives (ValueTextChanged).
    virtual void ReadAllIncomplete(const QList<int>& missing) = 0;
};

}  // namespace kv4100
