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

std::vector<HostEvent> CEventJournal::eventsAfter(uint64_t since, uint64_t upTo, size_t most) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto first = std::upper_bound(events_.begin(), events_.end(), since,
                                  [](uint64_t seq, const HostEvent& event) { return seq < event.seq; });
    std::vector<HostEvent> out;
    for (; first != events_.end() && first->seq <= upTo && out.size() < most; ++first) {
        out.push_back(*first);
    }
    return out;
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
