#include "host/EventJournal.h"

#include <algorithm>

#include "JSONStruct/LogExcerpt.h"

namespace frameworkhost {

const char* eventKindName(EventKind kind)
{
    switch (kind) {
    case EventKind::Connect:
        return "connect";
    case EventKind::Disconnect:
        return "disconnect";
    case EventKind::Request:
        return "request";
    case EventKind::Notify:
        return "notify";
    case EventKind::Reply:
        return "reply";
    case EventKind::Exit:
        return "exit";
    case EventKind::Answer:
        return "answer";
    }
    return "";
}

std::string journalExcerpt(const std::string& text)
{
    return protocol::maskedExcerpt(text, kJournalBodyBytes);
}

uint64_t CEventJournal::addLocked(HostEvent& event, const std::string& body)
{
    event.seq = ++lastSeq_;
    event.body = journalExcerpt(body);
    events_.push_back(event);
    if (events_.size() > kJournalCapacity) {
        events_.pop_front();
    }
    return event.seq;
}

uint64_t CEventJournal::add(HostEvent event)
{
    const std::string body = std::move(event.body);
    return add(std::move(event), body);
}

uint64_t CEventJournal::add(HostEvent event, const std::string& body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return addLocked(event, body);
}

uint64_t CEventJournal::addNotification(const std::string& component, const std::string& type, const std::string& body)
{
    HostEvent event;
    event.component = component;
    event.kind = EventKind::Notify;
    event.method = type;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t seq = addLocked(event, body);
    notifications_.push_back({seq, component, type, event.body});
    if (notifications_.size() > kJournalCapacity) {
        notifications_.pop_front();
    }
    return seq;
}

std::vector<HostEvent> CEventJournal::events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<HostEvent>(events_.begin(), events_.end());
}

namespace {

// The texts' bytes of one entry.
size_t textBytes(const HostEvent& event)
{
    return event.component.size() + event.url.size() + event.method.size() + event.body.size();
}
size_t textBytes(const NotificationEntry& entry)
{
    return entry.component.size() + entry.type.size() + entry.body.size();
}

// Runs `use` on each entry of `entries` (in seq order) after seq `since` up to seq `upTo`, at
// most `most` of them.
template <typename Entry, typename Use>
void forEachAfter(const std::deque<Entry>& entries, uint64_t since, uint64_t upTo, size_t most, Use use)
{
    auto first = std::upper_bound(entries.begin(), entries.end(), since,
                                  [](uint64_t seq, const Entry& entry) { return seq < entry.seq; });
    for (size_t taken = 0; first != entries.end() && first->seq <= upTo && taken < most; ++first, ++taken) {
        use(*first);
    }
}

template <typename Entry>
std::vector<Entry> entriesAfter(const std::deque<Entry>& entries, uint64_t since, uint64_t upTo, size_t most)
{
    std::vector<Entry> out;
    forEachAfter(entries, since, upTo, most, [&out](const Entry& entry) { out.push_back(entry); });
    return out;
}

template <typename Entry>
size_t bytesAfter(const std::deque<Entry>& entries, uint64_t since, uint64_t upTo, size_t most)
{
    size_t bytes = 0;
    forEachAfter(entries, since, upTo, most, [&bytes](const Entry& entry) { bytes += textBytes(entry); });
    return bytes;
}

}  // namespace

std::vector<HostEvent> CEventJournal::eventsAfter(uint64_t since, uint64_t upTo, size_t most) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entriesAfter(events_, since, upTo, most);
}

std::vector<NotificationEntry> CEventJournal::notificationsAfter(uint64_t since, uint64_t upTo, size_t most) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entriesAfter(notifications_, since, upTo, most);
}

size_t CEventJournal::eventBytesAfter(uint64_t since, uint64_t upTo, size_t most) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesAfter(events_, since, upTo, most);
}

size_t CEventJournal::notificationBytesAfter(uint64_t since, uint64_t upTo, size_t most) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesAfter(notifications_, since, upTo, most);
}

uint64_t CEventJournal::lastSeq() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSeq_;
}

std::vector<NotificationEntry> CEventJournal::notifications() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<NotificationEntry>(notifications_.begin(), notifications_.end());
}

}  // namespace frameworkhost
