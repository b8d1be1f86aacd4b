#pragma once

#include <string>

#include "schemashift/DBCheckImplHelper.h"

namespace SchemaShift {
namespace internal {

// Applies the import of database `name` that a configuration import (or a restore) staged in
// params.importPath, when there is one and CDataEncryptionMgr says an imported set-up file came
// with it: the staged copy is re-keyed from the imported key to the current one and brought to
// the newest schema (as a work copy beside the database), takes over what the current database
// carries (CarriedTables, as far as it reads) and a generation above the current one's, then the
// work copy replaces the database, whose former file is kept as "<name>.bak", and last the staged
// copy is removed (when it cannot be, the database is put back). What of the current ledger did not
// come over is logged at Error once the import is applied.
// Never stops start-up: a staged copy that cannot be applied is logged (Error; first that the disk
// is full, when less room is left than the work copy takes) and left where it is, and the database
// stays as it was. `name` must be a plain name with a known schema.
void applyStagedImport(const std::string& name, const DBCheckImplHelperParams& params);

}  // namespace internal
}  // namespace SchemaShift
