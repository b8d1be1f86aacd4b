#pragma once

#include <string>

namespace RowKit {
class CSQLite3Conn;
}

namespace SchemaShift {

// Every database this program knows keeps a generation: a number in its table DatabaseGeneration
// and the same number in a marker file beside the database, "<name>.generation". The start-up
// check (CDBCheckImplHelper) and an export raise it, the database first, then the marker, so that a
// copy of the file taken before either holds a smaller number than the marker: a file put in place
// by hand over a newer one is told at the next start. A copy of the whole folder brings its own
// marker and cannot be told.

// Raises the generation of the open database `conn`, the file `name` in `dbFolder`, above its own
// and its marker's: the database first, then the marker. Run on a connection that holds no batch
// of the caller's. False, with `msg` telling why, when either cannot be read or written.
bool advanceGeneration(RowKit::CSQLite3Conn& conn, const std::string& dbFolder, const std::string& name,
                       std::string& msg);

}  // namespace SchemaShift
