#include "DatabaseSession/AppointmentSession.h"

namespace visitorserver {

void AppointmentSession::insert(const AppointmentInfo&) {}
void AppointmentSession::insertList(const std::vector<AppointmentInfo>&) {}
void AppointmentSession::queryAll(std::vector<AppointmentInfo>&) {}
void AppointmentSession::queryPage(std::vector<AppointmentInfo>&, const AppointmentPage&) {}
int32_t AppointmentSession::queryCount() { return 0; }
void AppointmentSession::queryAllAuthCode(std::vector<int32_t>&) {}
void AppointmentSession::update(const AppointmentInfo&) {}
void AppointmentSession::removeList(const std::vector<std::string>&) {}
void AppointmentSession::removeByAuthCode(const std::string&) {}
bool AppointmentSession::isAccessPointGroupUsed(const std::string&) { return false; }
void AppointmentSession::queryAuthCodeByIds(std::vector<std::string>&, const std::vector<std::string>&) {}

AppointmentManager::AppointmentManager() { initAuthCodePool(); }
void AppointmentManager::initAuthCodePool() {}
std::string AppointmentManager::allocAuthCode() { return std::string(); }
void AppointmentManager::releaseAuthCode(const std::string&) {}
void AppointmentManager::releaseLocked(int32_t) {}
void AppointmentManager::addAppointments(const std::vector<AppointmentInfo>& rows) { AppointmentSession::insertList(rows); }
void AppointmentManager::queryAppointments(std::vector<AppointmentInfo>& rows) { AppointmentSession::queryAll(rows); }
void AppointmentManager::queryAppointmentPage(std::vector<AppointmentInfo>& rows, const AppointmentPage& page) { AppointmentSession::queryPage(rows, page); }
void AppointmentManager::modifyAppointment(const AppointmentInfo& row) { AppointmentSession::update(row); }
void AppointmentManager::deleteAppointments(const std::vector<std::string>&) {}
void AppointmentManager::deleteAppointmentByAuthCode(const std::string& authCode) { AppointmentSession::removeByAuthCode(authCode); }
void AppointmentManager::queryAuthCodes(std::vector<std::string>& authCodes, const std::vector<std::string>& ids) { AppointmentSession::queryAuthCodeByIds(authCodes, ids); }

}  // namespace visitorserver
