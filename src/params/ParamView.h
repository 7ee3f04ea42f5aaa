#pragma once

#include <QString>

namespace kv4100 {

// What the parameter transfer shows; the window implements it, tests record it.
class ParamView {
  public:
    virtual ~ParamView() = default;
    virtual void ValueTextChanged(int index, const QString& text) = 0;  // grid column "Wert"
    virtual void ExportEnabledChanged(bool enabled) = 0;                // spParPrint, spParSave
    virtual void CounterSumChanged(const QString& text) = 0;            // edZaehlerSumme
    virtual void ServiceRestChanged(const QString& text) = 0;           // edServiceRestAnz
    virtual void ServiceDateChanged(const QString& text) = 0;           // edServiceDatum
};

}  // namespace kv4100
