#pragma once
// The record registry: a new, empty protocol record from the name of an IPC method or of a
// notification type.

#include "JSONStruct/IJSONStruct.h"
#include "keel/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace protocol {

// The kind of payload a name stands for.
enum class JSONStructKind : int32_t {
    Request = 0,   // payload of an IPC request (an ILPCData record)
    Response = 1,  // payload of an IPC reply (an ILPCData record)
    Notify = 2,    // payload of a notification (an IWebsocketData record)
};

// Process-wide registry, reached through Keel::CSingleton<JSONStructFactory>::Instance(). That
// instance is filled with the registration table by its constructor, inside the first Instance()
// call, and only read afterwards, so create() may run on any number of threads at once.
class JSONStructFactory : public Keel::CNoncopyable {
public:
    // Registers every row of the registration table (JSONStructRegistrationTable.cpp).
    JSONStructFactory();

    // A new record, holding its defaults, of the class registered under (name, kind), handed out
    // as its interface I (ILPCData, IWebsocketData, IInboundData or IReturnData); the caller owns
    // it. Null when the key is not registered, when the record registered there is not an I, or
    // when memory runs out. Names are compared exactly ("syncTime", not "SyncTime").
    template <class I>
    std::unique_ptr<I> create(const std::string& name, JSONStructKind kind) const {
        const auto found = creators_.find(makeKey(name, kind));
        if (found == creators_.end()) {
            return nullptr;
        }
        const Creator<I> make = std::get<Creator<I>>(found->second.creators);
        return std::unique_ptr<I>(make != nullptr ? make() : nullptr);
    }

    // The registry key: the name followed by the kind in decimal ("getWndHandle0").
    static std::string makeKey(const std::string& name, JSONStructKind kind);

    // Registers record class T under (name, kind); when the key is already registered, nothing
    // changes (the first registration wins). Not for the process-wide instance once it is built.
    template <class T>
    void registerStruct(const std::string& name, JSONStructKind kind) {
        static_assert(std::is_base_of_v<IJSONStruct, T>, "only protocol records can be registered");
        creators_.emplace(makeKey(name, kind), Entry{kind, creatorsOf<T>()});
    }

    // Whether record class T is a payload of kind: an ILPCData record for Request and
    // Response, an IWebsocketData record for Notify.
    template <class T>
    static constexpr bool carries(JSONStructKind kind) {
        return kind == JSONStructKind::Notify ? std::is_base_of_v<IWebsocketData, T>
                                              : std::is_base_of_v<ILPCData, T>;
    }

    // Every registered (name, kind), sorted.
    std::vector<std::pair<std::string, JSONStructKind>> entries() const;

    // Number of registered keys, in all or of one kind.
    std::size_t size() const { return creators_.size(); }
    std::size_t size(JSONStructKind kind) const;

private:
    template <class I>
    using Creator = I* (*)();
    // One creator per interface that the record class implements; null for the others.
    using Creators = std::tuple<Creator<ILPCData>, Creator<IWebsocketData>, Creator<IInboundData>,
                                Creator<IReturnData>>;

    struct Entry {
        JSONStructKind kind;
        Creators creators;
    };

    template <class T, class I>
    static I* make() {
        return new (std::nothrow) T();
    }

    template <class T, class I>
    static constexpr Creator<I> creatorAs() {
        if constexpr (std::is_base_of_v<I, T>) {
            return &make<T, I>;
        } else {
            return nullptr;
        }
    }

    template <class T>
    static constexpr Creators creatorsOf() {
        return Creators{creatorAs<T, ILPCData>(), creatorAs<T, IWebsocketData>(),
                        creatorAs<T, IInboundData>(), creatorAs<T, IReturnData>()};
    }

    std::unordered_map<std::string, Entry> creators_;
};

}  // namespace protocol

// One row of the registration table, inside the JSONStructFactory constructor: record class
// CLASS under the name NAME and the kind KIND (Request, Response or Notify). A class that is not
// a payload of that kind does not compile.
#define VS_REGISTER_STRUCT(NAME, KIND, CLASS)                                                   \
    static_assert(::protocol::JSONStructFactory::carries<CLASS>(::protocol::JSONStructKind::KIND), \
                  #CLASS " is not a " #KIND " payload");                                          \
    registerStruct<CLASS>(NAME, ::protocol::JSONStructKind::KIND)

// The rest of the system names these without a namespace.
using protocol::JSONStructFactory;
using protocol::JSONStructKind;
