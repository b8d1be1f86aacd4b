#pragma once
// The per-thread text transforms of the person records.
//
// Five person fields (the access-control "password", "address", "credentialsNo", "email" and
// "phone") are read through decodeField and written through encodeField. Each thread may have a
// transform of its own in each direction; the service installs none, so both give the text
// unchanged.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace protocol {
namespace personnelcommon {

using FieldTransform = std::function<std::string(const std::string&)>;

// The calling thread's decoding transform applied to text, or text unchanged when the thread has
// none. Thread-safe; the transform runs outside the table's lock.
std::string decodeField(const std::string& text);
// The same with the calling thread's encoding transform.
std::string encodeField(const std::string& text);

// The two transform tables.
enum class FieldTable { Decode, Encode };

// For tests: installs transform in table for the calling thread only, replacing any earlier one.
// It applies while the returned handle lives and the thread runs; no other thread sees it.
std::shared_ptr<const FieldTransform> installFieldTransformForTest(FieldTable table,
                                                                   FieldTransform transform);
// For tests: the entries that table holds now. Entries of finished threads and of released
// transforms are dropped at the next lookup or installation in that table.
std::size_t fieldTransformEntriesForTest(FieldTable table);

}  // namespace personnelcommon
}  // namespace protocol
