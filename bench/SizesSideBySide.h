#pragma once
// The main of a benchmark program that measures the same figures at several table sizes: every
// figure at the first size, then every figure at the next, so that the sizes stand side by side
// in one run.

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace benchsizes {

inline int runAtSizes(int argc, char** argv, std::initializer_list<int> sizes, void (*registerAt)(int rows))
{
    for (const int rows : sizes) {
        registerAt(rows);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsizes
