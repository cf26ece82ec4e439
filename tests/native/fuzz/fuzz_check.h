// A harness's invariant: when it does not hold, the input is a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

// Prints the failed condition with its place and aborts, which libFuzzer reports as a crash.
// Unlike assert it also works with NDEBUG defined. The do/while (0) makes it a single statement,
// so it can follow an if without braces.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
