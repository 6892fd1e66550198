/*
 * Seeds and draws from one process-wide generator, so all callers share one sequence.
 */
#include "platform/pixel_window.h"
#include "platform/random_generator.h"

namespace {
RandomGenerator generator;
}

void SeedRandom(double seed) { generator.Seed(seed); }
double RandomUnit() { return generator.Next(); }
