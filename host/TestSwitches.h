#pragma once

#include <mutex>
#include <string>

namespace frameworkhost {

// How the host answers a typed request.
enum class AnswerMode {
    Normal,  // at once
    Late,    // after a delay
    Never,   // not at all (the request still takes effect)
};

// The switch for one typed-request URL, for the time-out tests of the components.
struct TypedRequestSwitch {
    std::string url;  // the typed request's "url" header, compared exactly
    AnswerMode mode = AnswerMode::Normal;
    int delayMs = 0;  // Late only
};

// "normal", "late", "never" to the mode; false for any other text.
bool answerModeFromName(const std::string& name, AnswerMode& mode);

// The one typed-request switch of the host (a new one replaces the old). Thread-safe.
class CTestSwitches {
public:
    void set(const TypedRequestSwitch& typedRequest);
    void clear();
    TypedRequestSwitch current() const;
    // The switch's mode and delay when `url` is its URL, else Normal.
    TypedRequestSwitch forUrl(const std::string& url) const;

private:
    mutable std::mutex mutex_;
    TypedRequestSwitch typedRequest_;
};

}  // namespace frameworkhost
