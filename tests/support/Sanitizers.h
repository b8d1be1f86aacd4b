#pragma once
// Whether the tests run under a sanitizer (AddressSanitizer or ThreadSanitizer), whose runtimes
// take memory, descriptors and address space of their own and slow every step down: gcc names
// them by macros, clang by features.

namespace support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

}  // namespace support
