#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include <httplib.h>

namespace frameworkhost {

// A request head that the intake read whole, handed to the HTTP library as the stream of one
// request: the library reads the head from memory (never a body: the routes get it apart). What
// the library writes back goes nowhere here; a stream that sends or keeps it overrides write.
class CHeadStream : public httplib::Stream {
public:
    // `head` must outlive the stream.
    explicit CHeadStream(const std::string& head) : head_(head) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override
    {
        const size_t n = std::min(size, head_.size() - at_);
        std::memcpy(ptr, head_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }

    void get_remote_ip_and_port(std::string&, int&) const override {}
    void get_local_ip_and_port(std::string&, int&) const override {}
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    const std::string& head_;
    size_t at_ = 0;
};

}  // namespace frameworkhost
