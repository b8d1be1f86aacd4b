#include "Logic/VisitorRecordLogic.h"

#include "Logic/Pending/PendingReply.h"

namespace visitorserver {

void CVisitorRecordLogic::queryVisitorRecord(std::string& reply, const std::string&) { pending::answer(reply); }
void CVisitorRecordLogic::queryVisitorErrorRecord(std::string& reply, const std::string&) { pending::answer(reply); }
void CVisitorRecordLogic::queryDownloadFailedRecord(std::string& reply) { pending::answer(reply); }

}  // namespace visitorserver
