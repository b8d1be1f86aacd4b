#pragma once

#include <string>
#include <typeinfo>

namespace comm_method {

// The type's name as the platform's type information spells it, demangled ("void (*)()",
// "comm_method::CCronInnerTask"); the raw name when it cannot be demangled.
std::string demangledTypeName(const std::type_info& type);

}  // namespace comm_method
