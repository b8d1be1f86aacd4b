#include "logdata/BackgroundWriter.h"

#include <algorithm>
#include <deque>
#include <future>
#include <utility>

namespace Log {

CBackgroundWriter::CBackgroundWriter(Sink sink) : m_sink(std::move(sink)), m_thread([this] { run(); }) {}

CBackgroundWriter::~CBackgroundWriter() { finish(); }

void CBackgroundWriter::write(CTextBuffer& piece)
{
    if (piece.size() == 0) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_hasWaiting || m_failed; });
    if (m_failed) {
        piece.clear();
        return;
    }
    std::swap(m_waiting, piece);  // piece gets the emptied room of an earlier piece
    m_hasWaiting = true;
    m_changed.notify_all();
}

void CBackgroundWriter::writeBuilt(std::size_t count, std::size_t perPiece, const Build& build)
{
    constexpr std::size_t kPiecesBuiltAtOnce = 2;
    perPiece = std::max<std::size_t>(1, perPiece);
    std::deque<std::future<CTextBuffer>> building;  // in the file's order
    std::size_t next = 0;
    while (next < count || !building.empty()) {
        while (next < count && building.size() < kPiecesBuiltAtOnce) {
            const std::size_t first = next;
            const std::size_t n = std::min(perPiece, count - next);
            next += n;
            building.push_back(std::async(std::launch::async, [&build, first, n] {
                CTextBuffer text;
                build(text, first, n);
                return text;
            }));
        }
        CTextBuffer piece = building.front().get();
        building.pop_front();
        write(piece);
        if (!ok()) {
            next = count;  // builds no more; the deque's futures wait for the builds under way
        }
    }
}

bool CBackgroundWriter::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return !m_failed;
}

bool CBackgroundWriter::ok()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_failed;
}

void CBackgroundWriter::run()
{
    CTextBuffer writing;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_hasWaiting || m_finishing; });
        if (!m_hasWaiting) {
            return;  // finishing, and every piece is written
        }
        std::swap(writing, m_waiting);
        m_hasWaiting = false;
        m_changed.notify_all();
        const bool failed = m_failed;
        lock.unlock();
        const bool written = !failed && m_sink(writing.view());
        writing.clear();
        lock.lock();
        if (!written) {
            m_failed = true;
            m_changed.notify_all();
        }
    }
}

}  // namespace Log
