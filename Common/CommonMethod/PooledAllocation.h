#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include <boost/pool/singleton_pool.hpp>

namespace comm_method {

// Gives class T (which derives from CPooledAllocation<T>) an operator new and delete that take
// fixed-size chunks from a process-wide Boost.Pool of T's own: chunk size sizeof(T), no upper
// bound, its own lock, chunks kept for reuse until the process ends. With ZeroFill the chunk is
// filled with zero bytes before T is constructed. A class derived from T with another size
// allocates from the global heap. Deleting through a virtual destructor returns the chunk to the
// right pool.
template <class T, bool ZeroFill = false>
class CPooledAllocation {
public:
    static void* operator new(std::size_t size)
    {
        if (size != sizeof(T)) {
            return ::operator new(size);
        }
        void* chunk = Pool<sizeof(T)>::malloc();
        if (chunk == nullptr) {
            throw std::bad_alloc();
        }
        if (ZeroFill) {
            std::memset(chunk, 0, sizeof(T));
        }
        return chunk;
    }

    static void operator delete(void* chunk, std::size_t size) noexcept
    {
        if (chunk == nullptr) {
            return;
        }
        if (size != sizeof(T)) {
            ::operator delete(chunk);
            return;
        }
        Pool<sizeof(T)>::free(chunk);
    }

protected:
    CPooledAllocation() = default;
    ~CPooledAllocation() = default;

private:
    struct PoolTag {};
    // One pool per T: the tag is T's own. (Size as a parameter so that sizeof(T) is taken only
    // where T is complete.)
    template <std::size_t Size>
    using Pool = boost::singleton_pool<PoolTag, Size>;
};

}  // namespace comm_method
