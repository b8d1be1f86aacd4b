#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace frameworkhost {

// What the host saw from a component, and (Answer) a simulated device's answer the host sent it.
enum class EventKind { Connect, Disconnect, Request, Notify, Reply, Exit, Answer };

const char* eventKindName(EventKind kind);  // "connect", "disconnect", ...

struct HostEvent {
    uint64_t seq = 0;  // 1, 2, ... in arrival order, never reused
    std::string component;
    EventKind kind = EventKind::Connect;
    bool accepted = false;  // connect only: whether the component's identity was accepted
    std::string url;        // request, reply, answer: the "url" header, when there is one
    std::string method;     // request: the "method" header; notify, reply: the IPC method or
                            // notification type
    std::string body;       // an excerpt (journalExcerpt) of what came; exit: {"pid", "status" or "signal"};
                            // answer: of what went out
    std::string device;     // answer: the simulated device that answered
    uint64_t request = 0;   // answer: the seq of the request it answers
};

// A notification a component sent to the framework.
struct NotificationEntry {
    uint64_t seq = 0;  // the seq of its event
    std::string component;
    std::string type;  // the envelope's "type", or the IPC request's "method" ("initFinish")
    std::string body;  // an excerpt (journalExcerpt)
};

// The longest part of a body the journal keeps, in bytes.
constexpr size_t kJournalBodyBytes = 16384;
// How many events (and, apart, notifications) the journal keeps; older ones are dropped.
constexpr size_t kJournalCapacity = 10000;

// `text` cut to kJournalBodyBytes (at a UTF-8 character boundary) and then followed by
// "...(<n> bytes)" with its full length, masked as the log lines are (protocol::maskedExcerpt:
// card numbers, passwords, keys, tokens and the other values of the mask list become ***,
// control characters blanks).
std::string journalExcerpt(const std::string& text);

// The host's record of what the components sent, in arrival order: each event gets the next
// sequence number. Never holds an identity token. Thread-safe.
class CEventJournal {
public:
    // Records `event` (seq and body excerpt are set here) and gives its seq.
    uint64_t add(HostEvent event);
    // The same with the excerpt of `body` as the event's body: a large body the caller keeps is
    // read here, never copied whole.
    uint64_t add(HostEvent event, const std::string& body);
    // Records a notification as a Notify event and in the notification list; gives its seq.
    uint64_t addNotification(const std::string& component, const std::string& type, const std::string& body);

    std::vector<HostEvent> events() const;
    // The kept events after seq `since` up to seq `upTo`, at most `most` of them, in order.
    std::vector<HostEvent> eventsAfter(uint64_t since, uint64_t upTo, size_t most) const;
    // The seq of the latest event (0 before the first).
    uint64_t lastSeq() const;
    std::vector<NotificationEntry> notifications() const;
    // The kept notifications after seq `since` up to seq `upTo`, at most `most` of them, in order.
    std::vector<NotificationEntry> notificationsAfter(uint64_t since, uint64_t upTo, size_t most) const;
    // The bytes of the texts of what eventsAfter and notificationsAfter would give, not copied.
    size_t eventBytesAfter(uint64_t since, uint64_t upTo, size_t most) const;
    size_t notificationBytesAfter(uint64_t since, uint64_t upTo, size_t most) const;

private:
    uint64_t addLocked(HostEvent& event, const std::string& body);

    mutable std::mutex mutex_;
    uint64_t lastSeq_ = 0;
    std::deque<HostEvent> events_;
    std::deque<NotificationEntry> notifications_;
};

}  // namespace frameworkhost
