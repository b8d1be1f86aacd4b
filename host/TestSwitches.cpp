#include "host/TestSwitches.h"

namespace frameworkhost {

bool answerModeFromName(const std::string& name, AnswerMode& mode)
{
    if (name == "normal") {
        mode = AnswerMode::Normal;
    } else if (name == "late") {
        mode = AnswerMode::Late;
    } else if (name == "never") {
        mode = AnswerMode::Never;
    } else {
        return false;
    }
    return true;
}

void CTestSwitches::set(const TypedRequestSwitch& typedRequest)
{
    std::lock_guard<std::mutex> lock(mutex_);
    typedRequest_ = typedRequest;
}

void CTestSwitches::clear()
{
    set(TypedRequestSwitch());
}

TypedRequestSwitch CTestSwitches::current() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return typedRequest_;
}

TypedRequestSwitch CTestSwitches::forUrl(const std::string& url) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!typedRequest_.url.empty() && typedRequest_.url == url) {
        return typedRequest_;
    }
    TypedRequestSwitch normal;
    normal.url = url;
    return normal;
}

}  // namespace frameworkhost
