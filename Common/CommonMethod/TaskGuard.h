#pragma once
// Inside the common-methods library: runs one step of a pooled task so that an exception out of
// it is logged on the worker instead of ending the worker (and the process).

#include <exception>
#include <string>

#include "keel/Log.h"

namespace comm_method {

// step: "Exec" or "OnTimeout"; describe(): the task's name for the log line, asked only when the
// step threw. True when the step returned normally.
template <class Describe, class Step>
bool RunGuarded(const char* step, Describe&& describe, Step&& run) noexcept
{
    try {
        run();
        return true;
    } catch (const std::exception& e) {
        LOG_ERROR("Task threw an exception.Step[%s] Task[%s] What[%s]", step, describe().c_str(), e.what());
    } catch (...) {
        LOG_ERROR("Task threw an unknown exception.Step[%s] Task[%s]", step, describe().c_str());
    }
    return false;
}

}  // namespace comm_method
