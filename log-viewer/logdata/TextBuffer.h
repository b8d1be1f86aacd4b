#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace Log {

// Text that the backup writers build a piece at a time: room is made first (not filled), then
// written through a cursor without further checks, then committed.
class CTextBuffer {
public:
    // A cursor with room for at least bytes more.
    char* room(std::size_t bytes) {
        if (m_capacity - m_size < bytes) {
            reserve(std::max(2 * m_capacity, m_size + bytes));
        }
        return m_data.get() + m_size;
    }
    // Room for capacity bytes in all, so that text up to there is not moved again.
    void reserve(std::size_t capacity) {
        if (capacity <= m_capacity) {
            return;
        }
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (m_size > 0) {
            std::memcpy(grown.get(), m_data.get(), m_size);
        }
        m_data = std::move(grown);
        m_capacity = capacity;
    }
    // The text now ends at end, a cursor of the last room.
    void commit(const char* end) { m_size = static_cast<std::size_t>(end - m_data.get()); }

    // Appends text.
    void append(std::string_view text) {
        char* to = room(text.size());
        std::memcpy(to, text.data(), text.size());
        commit(to + text.size());
    }

    std::string_view view() const { return {m_data.get(), m_size}; }
    std::size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace Log
