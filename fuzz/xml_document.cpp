// The XML document layer on any text: a document that reads writes a text that reads back to the
// same text, and reading paths over it end.
#include <string>

#include "CommonMethod/Proto.h"
#include "FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = fuzzkit::text(data, size);
    proto::CXmlProto document;
    if (!document.set_str(input)) {
        fuzzkit::require(document.get_str(1).empty(), "a refused text leaves a document behind");
        return 0;
    }
    const std::string written = document.get_str(0);
    proto::CXmlProto again;
    fuzzkit::require(again.set_str(written), "a written document does not read back", written);
    fuzzkit::require(again.get_str(0) == written, "a document changes when read back", written);
    document.get_node_count("//*");
    document.get_value("/*", "");
    document.get_value_at("//*", 1);
    document.get_sub_str("/*", 1);
    document.get_attr("//*[@*]", "id", "");
    document.set_value("/DESetup/Segments/Segment1", "value");
    return 0;
}
