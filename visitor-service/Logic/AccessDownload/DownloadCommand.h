#pragma once

namespace visitorserver {

// What a caller of the download asks for a visitor record. The command names the cause in the
// log; what is sent follows from the two sides of each pair. CMD_BY_STATUS became CMD_MODIFY for
// a "registered" record, else CMD_DELETE; a modify is carried out as delete, then add.
enum CMDDownload {
    CMD_DELETE = 0,
    CMD_ADD = 1,
    CMD_MODIFY = 2,
    CMD_BY_STATUS = 3,
};

}  // namespace visitorserver
