// What every fuzz target shares: a check that stops the run, and a stream that drops lines.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer with the failed condition named, so the finding says what broke.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (0)
