#pragma once
// What the fuzz targets share: the input as a text, and a property check that stops the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzkit {

inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Stops the run with `what` when `holds` is false: libFuzzer then keeps the input as a finding.
inline void require(bool holds, const char* what, const std::string& detail = std::string())
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.c_str());
        std::abort();
    }
}

}  // namespace fuzzkit
