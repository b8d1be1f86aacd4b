#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CommonMethod/TypeName.h"

namespace comm_method {

// The stop operations of the process-wide services, registered in start order and run in
// reverse order at shut-down.
//
// Each entry is named by the type of the registered function pointer (demangled): for a member
// function the class given as C and the signature, "void (comm_method::CThreadPoolStealModel::*)()";
// for a plain function "void (*)()". Registration and UnintAll belong to one thread (the main
// thread in the service) and never overlap.
class CUnInitFunManager {
public:
    // The process's registry.
    static CUnInitFunManager& Instance();

    // Registers instance->*fun. C may be given explicitly to name a derived class, as in
    // addUnInitFun<CMessageLoopForCronTask>(&CMessageLoopForCronTask::EndThread, &loop).
    template <class C, class Object>
    void addUnInitFun(void (C::*fun)(), Object* instance)
    {
        C* target = instance;
        add([fun, target] { (target->*fun)(); }, demangledTypeName(typeid(fun)));
    }

    // Registers a plain function.
    void addUnInitFun(void (*fun)());

    // Runs every registered function, last registered first, each timed with Keel::Clock; one
    // that takes more than 50 ms is reported at Warn with its name, its milliseconds and its
    // index (0 for the last registered). The registrations stay: a second call runs them again.
    void UnintAll();

private:
    void add(std::function<void()> fun, std::string name);

    std::vector<std::function<void()>> funs_;
    std::vector<std::string> names_;
};

}  // namespace comm_method
