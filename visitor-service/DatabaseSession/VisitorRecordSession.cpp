#include "DatabaseSession/VisitorRecordSession.h"

namespace visitorserver {

void VisitorRecordSession::insert(const VisitorRecordInfo&) {}
void VisitorRecordSession::insertList(const std::vector<VisitorRecordInfo>&) {}
void VisitorRecordSession::queryById(VisitorRecordInfo&, const std::string&) {}
void VisitorRecordSession::updateDownloadResult(const std::string&, int32_t) {}
void VisitorRecordSession::queryOverdue(OverdueVisitorList&, const std::string&) {}
void VisitorRecordSession::updateRegisterStatus(const std::string&, const std::string&, const std::string&) {}
void VisitorRecordSession::updateAccessGroupGuid(const std::string&, const std::string&) {}
bool VisitorRecordSession::isAccessGroupUsed(const std::string&) { return false; }
std::string VisitorRecordSession::queryIdByAuthCode(const std::string&, const std::string&) { return std::string(); }
void VisitorRecordSession::queryByAuthCode(std::vector<VisitorRecordInfo>&, const std::string&) {}
void VisitorRecordSession::queryPage(std::vector<VisitorRecordInfo>&, const VisitorRecordCondition&) {}
int32_t VisitorRecordSession::queryCount(const VisitorRecordCondition&) { return 0; }
void VisitorRecordSession::search(std::vector<VisitorRecordInfo>&, const VisitorSearchCondition&) {}
void VisitorRecordSession::removeList(const std::vector<std::string>&) {}
void VisitorRecordSession::queryAllCardNo(std::vector<int32_t>&) {}
std::string VisitorRecordSession::queryEmployeeNoByUuid(const std::string&) { return std::string(); }
std::string VisitorRecordSession::queryIdByUuid(const std::string&) { return std::string(); }
void VisitorRecordSession::queryDownloadFailed(std::vector<VisitorRecordInfo>&) {}
void VisitorRecordSession::queryAllEmployeeNo(std::vector<int32_t>&) {}
void VisitorRecordSession::update(const VisitorRecordInfo&) {}
void VisitorRecordSession::updateState(const VisitorRecordInfo&) {}

void VisitorRecordManager::addVisitorRecord(const VisitorRecordInfo& row) { VisitorRecordSession::insert(row); }
void VisitorRecordManager::addVisitorRecords(const std::vector<VisitorRecordInfo>& rows) { VisitorRecordSession::insertList(rows); }
void VisitorRecordManager::modifyVisitorRecord(const VisitorRecordInfo& row) { VisitorRecordSession::update(row); }
void VisitorRecordManager::updateVisitorRecordStatus(const VisitorRecordInfo& row) { VisitorRecordSession::updateState(row); }
void VisitorRecordManager::deleteVisitorRecord(const std::vector<std::string>& ids) { VisitorRecordSession::removeList(ids); }
std::string VisitorRecordManager::queryByAuthCodeAndStatus(const std::string& authCode, const std::string& status) { return VisitorRecordSession::queryIdByAuthCode(authCode, status); }
void VisitorRecordManager::queryByAuthCode(std::vector<VisitorRecordInfo>& rows, const std::string& authCode) { VisitorRecordSession::queryByAuthCode(rows, authCode); }

std::string newCardNo() { return std::string(); }
std::string newEmployeeNo() { return std::string(); }

}  // namespace visitorserver
