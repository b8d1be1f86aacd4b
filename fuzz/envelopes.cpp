// The three envelopes (IPC request, notification, framework reply) on any text: each reads it or
// refuses it, and what it writes reads back to the same text.
#include "FuzzKit.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/WebSocket.h"

namespace {

// Reads text into a fresh E, writes it, reads that and writes again: both writings agree.
template <class E>
void roundTrip(const std::string& text)
{
    E first;
    if (!first.Parse(text)) {
        return;
    }
    const std::string written = first.ToJson();
    E second;
    fuzzkit::require(second.Parse(written), "a written envelope does not read back", written);
    fuzzkit::require(second.ToJson() == written, "an envelope changes when read back", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = fuzzkit::text(data, size);
    roundTrip<protocol::LPCRequestData>(input);
    roundTrip<protocol::WebSocketNotifyData>(input);
    protocol::ReturnData reply;
    if (reply.Parse(input)) {
        protocol::ReturnData again;
        const std::string written = reply.ToJson();
        fuzzkit::require(again.Parse(written) && (again.codeReadable || !reply.codeReadable),
                         "a written reply does not read back", written);
        fuzzkit::require(again.code == reply.code || !reply.codeReadable, "a reply code changes when read back",
                         written);
    }
    return 0;
}
