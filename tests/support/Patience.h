#pragma once
// How long a test waits for what must happen, and a wait that ends as soon as it has.

#include <chrono>
#include <functional>

namespace support {

// Only a fault waits this long: far beyond what a loaded two-core machine needs under the
// sanitizers. A passing test never waits it out; every wait ends on its event.
constexpr std::chrono::seconds kPatience{60};
constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());

// Looks at `done` again and again (a short pause between looks) until it holds; false when it
// still does not after `patience`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience);

}  // namespace support
