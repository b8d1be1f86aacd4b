#pragma once

namespace Keel {

// Base for classes whose objects must not be copied or assigned.
class CNoncopyable {
public:
    CNoncopyable(const CNoncopyable&) = delete;
    CNoncopyable& operator=(const CNoncopyable&) = delete;

protected:
    CNoncopyable() = default;
    ~CNoncopyable() = default;
};

// Process-wide single instance of T.
//
// Instance() creates the object on first use (thread-safe: concurrent first callers wait for the
// one construction) and returns the same object ever after. The object is destroyed after main
// returns, in the reverse order of first use. T may derive from CSingleton<T>; a T with a
// private constructor declares `friend class Keel::CSingleton<T>;`. T's constructor must not
// call Instance() of its own type.
template <typename T>
class CSingleton {
public:
    static T& Instance()
    {
        static T instance;
        return instance;
    }

protected:
    CSingleton() = default;
    ~CSingleton() = default;
};

}  // namespace Keel
