#pragma once

#include "logdata/TextBuffer.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace Log {

// Hands the pieces of a backup's text to the file on a thread of its own, in order, while the
// caller builds the next piece, so that building and the file's writing overlap. At most two
// pieces are held besides the caller's: the one being written and one waiting; a caller that
// is further ahead waits. After a failed write the rest is dropped and finish() is false.
class CBackgroundWriter {
public:
    // Writes one piece whole; false when it could not.
    using Sink = std::function<bool(std::string_view text)>;

    explicit CBackgroundWriter(Sink sink);
    // Waits for the pieces handed over.
    ~CBackgroundWriter();

    // Takes the text of piece over; piece comes back empty (with room from an earlier piece).
    void write(CTextBuffer& piece);
    // Writes the text of count items, built by build(text, first, n) for n items from first on,
    // in order, in pieces of at most perPiece items; two pieces are built at a time, each on a
    // thread of its own, while the pieces before them are written. Stops building once a write
    // has failed. Waits for the builds it started.
    using Build = std::function<void(CTextBuffer& text, std::size_t first, std::size_t n)>;
    void writeBuilt(std::size_t count, std::size_t perPiece, const Build& build);
    // Waits until every piece has been written; true when every write succeeded. Write nothing
    // more afterwards.
    bool finish();
    // False once a write has failed.
    bool ok();

private:
    void run();

    Sink m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    CTextBuffer m_waiting;  // the piece handed over and not yet taken by the thread
    bool m_hasWaiting = false;
    bool m_finishing = false;
    bool m_failed = false;
    std::thread m_thread;  // last: started once the members above exist
};

}  // namespace Log
