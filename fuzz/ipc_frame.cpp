// The IPC frame decoder on any bytes: a frame that decodes encodes back to the same bytes.
#include <string>

#include "FuzzKit.h"
#include "ipcbridge/internal/Frame.h"

using ipcbridge::detail::DecodeFrame;
using ipcbridge::detail::EncodeFrame;
using ipcbridge::detail::FrameFields;
using ipcbridge::detail::Message;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Message message;
    if (!DecodeFrame(reinterpret_cast<const char*>(data), size, message)) {
        return 0;
    }
    FrameFields fields{message.kind};
    fields.id1 = message.id1;
    fields.id2 = message.id2;
    fields.flag = message.flag;
    fields.needReply = message.needReply;
    fields.text1 = &message.text1;
    fields.text2 = &message.text2;
    fields.headers = &message.headers;
    fields.body = &message.body;
    const std::string frame = EncodeFrame(fields);
    fuzzkit::require(frame.size() == size + ipcbridge::detail::kSizeFieldBytes &&
                         frame.compare(ipcbridge::detail::kSizeFieldBytes, std::string::npos,
                                       reinterpret_cast<const char*>(data), size) == 0,
                     "a decoded frame encodes to other bytes");
    return 0;
}
