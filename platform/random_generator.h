// splitmix64: one generator for every backend, so a seed gives the same numbers everywhere.
#pragma once
#include <cstdint>
#include <cstring>

struct RandomGenerator {
    uint64_t state = 0x9E3779B97F4A7C15ull;

    void Seed(double seed) {
        uint64_t bits;
        std::memcpy(&bits, &seed, sizeof bits);
        state = bits ^ 0x9E3779B97F4A7C15ull;
    }
    double Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
};
