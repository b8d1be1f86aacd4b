#include "CommonMethod/UnInitFunManager.h"

#include <cstdint>
#include <utility>

#include "keel/Clock.h"
#include "keel/Log.h"

namespace comm_method {

namespace {

constexpr int64_t kSlowStopMs = 50;

}  // namespace

CUnInitFunManager& CUnInitFunManager::Instance()
{
    static CUnInitFunManager registry;
    return registry;
}

void CUnInitFunManager::addUnInitFun(void (*fun)())
{
    add(fun, demangledTypeName(typeid(fun)));
}

void CUnInitFunManager::add(std::function<void()> fun, std::string name)
{
    funs_.push_back(std::move(fun));
    names_.push_back(std::move(name));
}

void CUnInitFunManager::UnintAll()
{
    auto fun = funs_.rbegin();
    auto name = names_.rbegin();
    for (int index = 0; fun != funs_.rend() && name != names_.rend(); ++fun, ++name, ++index) {
        const int64_t begin = Keel::Clock::NowMs();
        (*fun)();
        const int64_t elapsed = Keel::Clock::NowMs() - begin;
        if (elapsed > kSlowStopMs) {
            LOG_WARN("the unit too slow, the fun is %s, time is %d, index is %d.", name->c_str(),
                     static_cast<int>(elapsed), index);
        }
    }
}

}  // namespace comm_method
