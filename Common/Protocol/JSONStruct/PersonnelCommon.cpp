#include "JSONStruct/PersonnelCommon.h"

#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace protocol {
namespace personnelcommon {
namespace {

// A token that lives exactly as long as the calling thread: an entry holds a weak reference to
// its thread's token, so an entry of a finished thread (whose id a new thread may reuse) is
// recognised as stale.
const std::shared_ptr<const void>& threadToken() {
    thread_local const std::shared_ptr<const void> token = std::make_shared<char>('\0');
    return token;
}

struct Entry {
    std::weak_ptr<const void> thread;
    std::weak_ptr<const FieldTransform> transform;
};

// Thread id -> that thread's transform. Only threads with an installed transform have an entry,
// so the table stays empty in the service and a lookup there costs one lock.
struct Table {
    std::mutex mutex;
    std::unordered_map<std::thread::id, Entry> entries;

    // Drops the entries of finished threads and released transforms; mutex held.
    void prune() {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.thread.expired() || it->second.transform.expired()) {
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::shared_ptr<const FieldTransform> lookup() {
        std::lock_guard<std::mutex> lock(mutex);
        if (entries.empty()) {
            return nullptr;
        }
        prune();
        auto it = entries.find(std::this_thread::get_id());
        return it == entries.end() ? nullptr : it->second.transform.lock();
    }
};

Table& table(FieldTable which) {
    if (which == FieldTable::Decode) {
        static Table decodeTable;
        return decodeTable;
    }
    static Table encodeTable;
    return encodeTable;
}

std::string apply(FieldTable which, const std::string& text) {
    const std::shared_ptr<const FieldTransform> transform = table(which).lookup();
    return transform && *transform ? (*transform)(text) : text;
}

}  // namespace

std::string decodeField(const std::string& text) { return apply(FieldTable::Decode, text); }

std::string encodeField(const std::string& text) { return apply(FieldTable::Encode, text); }

std::shared_ptr<const FieldTransform> installFieldTransformForTest(FieldTable which,
                                                                   FieldTransform transform) {
    auto handle = std::make_shared<const FieldTransform>(std::move(transform));
    Table& t = table(which);
    const std::shared_ptr<const void>& token = threadToken();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.prune();
    t.entries[std::this_thread::get_id()] = Entry{token, handle};
    return handle;
}

std::size_t fieldTransformEntriesForTest(FieldTable which) {
    Table& t = table(which);
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.entries.size();
}

}  // namespace personnelcommon
}  // namespace protocol
