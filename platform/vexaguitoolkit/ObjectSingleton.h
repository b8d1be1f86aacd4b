#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>

namespace VexaGUIToolkit {

// One object of T for the GUI thread, made on first use. Instance() makes it without a parent;
// CreateInstance(parent) makes it as a child of parent when it does not exist yet. Either gives
// the existing object otherwise. A QObject made with a parent is gone with its parent; the next
// call then makes a new one. Objects without a parent live to the end of the process. GUI thread
// only.
template <class T>
class CObjectSingleton {
public:
    static T* Instance()
    {
        if (T* object = existing()) {
            return object;
        }
        return store(new T());
    }

    template <class Parent>
    static T* CreateInstance(Parent* parent)
    {
        if (T* object = existing()) {
            return object;
        }
        return store(new T(parent));
    }

    static T* CreateInstance() { return Instance(); }

private:
    static constexpr bool kIsObject = std::is_base_of<QObject, T>::value;
    using Holder = std::conditional_t<kIsObject, QPointer<T>, T*>;

    static Holder& holder()
    {
        static Holder object{};
        return object;
    }
    static T* existing() { return static_cast<T*>(holder()); }
    static T* store(T* object)
    {
        holder() = object;
        return object;
    }
};

}  // namespace VexaGUIToolkit
