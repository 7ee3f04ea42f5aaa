#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace kv4100 {

// One main tick's reading of the live values. NaN where a value is not known yet.
struct TrendSample {
    qint64 msecsSinceEpoch = 0;
    float heaterCelsius = 0;
    float setPointCelsius = 0;
    float sensorMilliVolt = 0;
    float referenceMilliVolt = 0;
    float currentMilliAmp = 0;
    bool pulse = false;  // a castration pulse since the previous sample
};

// The last hour of samples at one per main tick, allocated once: the oldest sample gives way to
// the newest, so a run of a week costs the same memory as one of ten minutes.
class TrendRing {
  public:
    static constexpr int Capacity = 36000;  // 60 minutes at 100 ms

    TrendRing() : samples_(Capacity) {}

    void Add(const TrendSample& sample) {
        samples_[(first_ + count_) % Capacity] = sample;
        if (count_ < Capacity) {
            ++count_;
        } else {
            first_ = (first_ + 1) % Capacity;
        }
    }
    int Size() const { return count_; }
    // Oldest first.
    const TrendSample& At(int i) const { return samples_[(first_ + i) % Capacity]; }
    const TrendSample& Newest() const { return At(count_ - 1); }
    size_t AllocatedBytes() const { return samples_.capacity() * sizeof(TrendSample); }
    void Clear() { first_ = count_ = 0; }

  private:
    std::vector<TrendSample> samples_;
    int first_ = 0;
    int count_ = 0;
};

}  // namespace kv4100
