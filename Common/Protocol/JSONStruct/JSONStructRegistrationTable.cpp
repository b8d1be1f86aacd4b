// The registration table: which record an IPC request method (Request), reply method (Response)
// or notification type (Notify) is read into.
//
// The rows live here, in the factory's constructor, rather than in self-registering static
// objects beside each record: every program that asks the registry for a record calls this
// constructor, so the table is always linked from the static library, and its order is the order
// written below. Add a row with VS_REGISTER_STRUCT and include the record's header.

#include "JSONStruct/JSONStructFactory.h"

#include "JSONStruct/RegistrationRecords.h"

namespace protocol {

JSONStructFactory::JSONStructFactory() {
    // Request and Response rows first, a name's two rows next to each other.

    // Notify rows.
    VS_REGISTER_STRUCT("templateState", Notify, TemplateStateNotifyData);
}

}  // namespace protocol
