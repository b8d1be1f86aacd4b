#pragma once
// Conversion between QString and 8-bit text. Without a codec the 8-bit side is the local code
// page, which on this platform is UTF-8 (as Keel's LocalToUTF8 assumes).

#include <QString>

#include <string>

namespace VexaGUIToolkit {

// text in the named codec, or in the local code page when codec is null or unknown.
std::string ConvertFromUnicode(const QString& text, const char* codec = nullptr);
// The reverse of ConvertFromUnicode.
QString ConvertToUnicode(const std::string& text, const char* codec = nullptr);

}  // namespace VexaGUIToolkit
