#pragma once

#include <cstdint>

namespace kv4100 {

// A small seeded random source (splitmix64) whose sequence is the same on every platform and
// compiler, so a seed repeats its faults exactly. Each kind of fault draws from its own stream:
// how often one kind is asked then cannot shift the faults of another.
class SimRandom {
  public:
    SimRandom(uint64_t seed, uint64_t stream)
        : state_(seed * 0x9E3779B97F4A7C15ull ^ (stream + 1) * 0xD1B54A32D192ED03ull) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return p > 0 && Uniform() < p; }
    // Uniform in [lo, hi], both included.
    int Between(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }

  private:
    uint64_t state_;
};

}  // namespace kv4100
