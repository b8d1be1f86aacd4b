#include "JSONStruct/ErrorCodeText.h"

#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/StringConvert.h"
#include "keel/Log.h"

#include <vector>

namespace protocol {

Keel::Error::ErrorCode Str2ErrorCode(const std::string& text) {
    std::vector<std::string> pieces;
    visitorserver::splitString(pieces, text, '-');
    if (pieces.size() != 2) {
        LOG_ERROR("Invalid return code. code: [%s].", logExcerpt(text).c_str());
        return Keel::Error::ErrorCode(0, 0);
    }
    return Keel::Error::ErrorCode(visitorserver::stringToInt(pieces[0]),
                                  visitorserver::stringToInt(pieces[1]));
}

std::string ErrorCode2Str(const Keel::Error::ErrorCode& code) {
    return visitorserver::intToString(code.first) + "-" + visitorserver::intToString(code.second);
}

}  // namespace protocol
