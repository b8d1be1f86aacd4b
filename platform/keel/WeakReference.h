#pragma once

#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

#include "keel/MessageLoop.h"
#include "keel/Singleton.h"

namespace Keel {
namespace details {

// The shared state between an owner and its references: whether the owner is still valid, and
// the lock that a call through a reference holds so that Invalidate waits for it.
struct CWeakReferenceFlag {
    std::recursive_mutex callLock;
    bool valid = true;
};

// A reference to a CWeakReferenceOwner that tells whether the owner is still valid. Copies are
// cheap; any thread.
class CWeakReference {
public:
    CWeakReference() = default;
    explicit CWeakReference(std::shared_ptr<CWeakReferenceFlag> flag) : flag_(std::move(flag)) {}

    bool IsValid() const
    {
        if (!flag_) {
            return false;
        }
        std::lock_guard<std::recursive_mutex> lock(flag_->callLock);
        return flag_->valid;
    }

    // Runs call() while holding the owner's call lock, only when the owner is still valid; true
    // when it ran. The owner's Invalidate waits until the call has returned.
    template <class Call>
    bool RunIfValid(Call&& call) const
    {
        if (!flag_) {
            return false;
        }
        std::lock_guard<std::recursive_mutex> lock(flag_->callLock);
        if (!flag_->valid) {
            return false;
        }
        std::forward<Call>(call)();
        return true;
    }

    void Reset() { flag_.reset(); }

private:
    std::shared_ptr<CWeakReferenceFlag> flag_;
};

// Hands out weak references to the object that owns it. Invalidate (also run by the destructor)
// makes every reference invalid for good; it waits for a call running through a reference on
// another thread, and does not wait for one running on its own thread. GetRef from any thread.
class CWeakReferenceOwner {
public:
    CWeakReferenceOwner() : flag_(std::make_shared<CWeakReferenceFlag>()) {}
    ~CWeakReferenceOwner() { Invalidate(); }
    CWeakReferenceOwner(const CWeakReferenceOwner&) = delete;
    CWeakReferenceOwner& operator=(const CWeakReferenceOwner&) = delete;

    CWeakReference GetRef() const { return CWeakReference(flag_); }

    void Invalidate()
    {
        std::lock_guard<std::recursive_mutex> lock(flag_->callLock);
        flag_->valid = false;
    }

private:
    std::shared_ptr<CWeakReferenceFlag> flag_;
};

}  // namespace details

using details::CWeakReferenceOwner;

// Makes tasks that call a member function of object_ only while this factory (its weak-reference
// owner) is valid. The object owns the factory, usually as its first member, and invalidates it
// when it goes away; a task still queued then does nothing when it runs.
template <class T>
class CScopedRunnableMethodFactory : public details::CWeakReferenceOwner {
public:
    explicit CScopedRunnableMethodFactory(T* object) : object_(object) {}

    // A task that calls (object->*method)(arguments...) with copies of the arguments.
    template <class Method, class Params>
    class RunnableMethod : public CCancelableTask {
    public:
        RunnableMethod(details::CWeakReference ref, T* object, Method method, Params params)
            : ref_(std::move(ref)), object_(object), method_(method), params_(std::move(params))
        {
        }

        void Run() override
        {
            if (object_ == nullptr) {
                return;
            }
            ref_.RunIfValid([this] {
                std::apply([this](auto&... args) { (object_->*method_)(args...); }, params_);
            });
        }

        void Cancel() override
        {
            ref_.Reset();
            object_ = nullptr;
        }

    private:
        details::CWeakReference ref_;
        T* object_;
        Method method_;
        Params params_;
    };

    // A new task; the caller owns it until it posts it.
    template <class Method, class... Args>
    CCancelableTask* NewRunnableMethod(Method method, Args&&... arguments)
    {
        using Params = std::tuple<std::decay_t<Args>...>;
        return new RunnableMethod<Method, Params>(GetRef(), object_, method,
                                                  Params(std::forward<Args>(arguments)...));
    }

private:
    T* object_;
};

}  // namespace Keel
