#pragma once
// The free generator behind the effects that change nothing of a battle's
// course (flash colours, sparks, explosion particles): SplitMix64, one add
// and two multiply-xorshift rounds per 64-bit number. A show makes hundreds
// of thousands of these draws, so a generator of a few instructions a draw
// matters; its numbers pass the usual statistical batteries, far more than
// colours and sparks need.
#include <cstdint>

namespace kor {

class FreeGenerator {
public:
    using result_type = uint64_t;

    FreeGenerator() = default;
    explicit FreeGenerator(uint64_t seed) : state_(seed) {}
    void seed(uint64_t seed) { state_ = seed; }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }

    result_type operator()() {
        state_ += kGamma;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Skips n numbers: the state only ever moves on by the same step.
    void discard(unsigned long long n) { state_ += n * kGamma; }

    friend bool operator==(const FreeGenerator&, const FreeGenerator&) = default;

private:
    static constexpr uint64_t kGamma = 0x9E3779B97F4A7C15u;
    uint64_t state_ = 0;
};

}  // namespace kor
