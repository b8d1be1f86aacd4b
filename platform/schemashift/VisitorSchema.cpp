#include "schemashift/SchemaSteps.h"

namespace SchemaShift {

namespace {

// The visitor database, one entry a version. To change the schema, append an entry; never edit an
// entry that has been released, since databases in the field are already past it.
const std::vector<SchemaStep> kVisitorManagementSteps = {
    /* 1 */ {"CREATE TABLE Test (Name TEXT)"},
};

}  // namespace

const std::vector<SchemaStep>* findSchema(const std::string& dbName)
{
    if (dbName == "VisitorManagement") {
        return &kVisitorManagementSteps;
    }
    return nullptr;
}

}  // namespace SchemaShift
