#include "JSONStruct/RegistrationRecords.h"

#include "keel/CodePage.h"

namespace protocol {

namespace {
constexpr std::size_t kMaxTestBytes = 64;
}

bool TemplateTest::Check(std::string& error) {
    if (Keel::UTF8ToLocal(test).size() > kMaxTestBytes) {
        error = "test length exceeds 64 bytes.";
        return false;
    }
    return true;
}

}  // namespace protocol
