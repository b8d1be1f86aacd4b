#pragma once
// How long a test waits for what must happen, and a wait that ends as soon as it has.

#include <chrono>
#include <functional>
#include <string>

namespace support {

// Only a fault waits this long: far beyond what a loaded two-core machine needs under the
// sanitizers. A passing test never waits it out; every wait ends on its event.
constexpr std::chrono::seconds kPatience{60};
constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());

// Looks at `done` again and again until it holds; false when it still does not after `patience`.
// The pause between looks is a tenth of the time waited so far, from 2 to 50 ms: a wait that ends
// soon ends within milliseconds of its event, and a long one (a controller's back-off, a late
// step) does not spend a core on looks that read a journal or a program's answers each time.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience);

// The whole lines of a running program's output `text` (up to and with its last newline): a line
// the program is still writing is not one of them. A test that waits for a line looks here, again
// and again through `eventually`, never at one read.
std::string wholeLines(const std::string& text);
// Whether a whole line of `text` holds `expected`.
bool hasWholeLine(const std::string& text, const std::string& expected);

}  // namespace support
