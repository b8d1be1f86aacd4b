#pragma once
// The replies of the routes and IPC methods: each one's error code and, for the route replies,
// the text of its "msg". The dispatcher and the handlers answer only through these rows, so a
// code and its text are written once. The texts are the ones the clients know: keep them as
// they stand, byte for byte.

#include "keel/Error.h"

namespace visitorserver {

// One route reply: {"code": code, "msg": text, plus a detail where the reply names one}.
struct Reply {
    Keel::Error::ErrorCode code;
    const char* text = "";
};

namespace replies {
// A route's method or path is not accepted.
const Reply kRouteRefused{{31, 3}, "param input error"};
// A body that does not parse, or is not the route's record.
const Reply kBodyNotParsed{{31, 7}, "Parse Json Failed."};
// A record refused by its checks; the reason follows the text.
const Reply kInputRefused{{31, 3}, "Input Parameters Is Invalid."};
// The database did not store a write or could not answer a read: the one database-failure reply
// of the appointment, group, basic-setting and template-test routes.
const Reply kDatabaseFailed{{0, 5}, "Save Test Failed."};
// A reply larger than one IPC frame, sent in its place.
const Reply kReplyTooLarge{{31, 9}, "Reply Too Large."};

// The template-test route keeps codes of its own for the same refusals.
const Reply kTemplateMethodRefused{{3, 3}, "param input error"};
const Reply kTemplateBodyNotParsed{{0, 7}, "Parse Json Failed."};
const Reply kTemplateInputRefused{{0, 3}, "Input Parameters Is Invalid."};

// The IPC methods answer an error code alone.
const Keel::Error::ErrorCode kPermCodeBodyNotParsed{0, 7};
const Keel::Error::ErrorCode kExportBodyNotParsed{0, 7};
const Keel::Error::ErrorCode kImportBodyNotParsed{31, 7};
const Keel::Error::ErrorCode kFolderRefused{31, 3};  // export/import folder not accepted
// A configuration copy failed and the base library's last error says nothing more.
const Keel::Error::ErrorCode kConfigCopyFailed{31, 5};
}  // namespace replies

}  // namespace visitorserver
