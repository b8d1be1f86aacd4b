#include "logical/Communication/LogFetches.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>

#include "courier/CourierRoutes.h"
#include "courier/LogViewerComm.h"
#include "ipcbridge/LPCError.h"
#include "keel/Error.h"

namespace Log {
namespace {

// The IPC link's errors: module 67 with the link's error number.
constexpr int kIpcErrorModule = 67;
// The longest waits the two variables may set.
constexpr int kLongestSearchWaitMs = 10000;
constexpr int kLongestBackupWaitMs = 600000;

QString windowText(const char* key)
{
    return QCoreApplication::translate("Log::CLocalLogWidget", key);
}

// The wait from variable when it holds a number from 1 to longest; else 0 (the route's).
int configuredWait(const char* variable, int longest)
{
    bool number = false;
    const int wait = qEnvironmentVariableIntValue(variable, &number);
    return number && wait > 0 ? std::min(wait, longest) : 0;
}

// Why a log request failed, in the user's words: the framework's message, or, when none came
// back, why not and what to do. On the thread that made the request, whose last error it reads.
void explainFailure(CLogSearch::Failure& failure)
{
    const Keel::Error::ErrorCode error = Keel::Error::GetLastError();
    failure.refused = !failure.message.empty() || error.first != kIpcErrorModule;
    if (!failure.message.empty()) {
        return;
    }
    QString text;
    if (error.first == kIpcErrorModule && error.second == ipcbridge::kLpcTimeout) {
        text = windowText("TheFrameworkDidNotAnswerInTime");
    } else if (error.first == kIpcErrorModule &&
               (error.second == ipcbridge::kLpcNotConnected || error.second == ipcbridge::kLpcLinkLost ||
                error.second == ipcbridge::kLpcNotInitialised)) {
        text = windowText("TheConnectionToTheFrameworkIsLost");
    } else {
        text = windowText("RequestError").arg(QStringLiteral("%1-%2").arg(error.first).arg(error.second));
    }
    failure.message = text.toStdString();
}

courier::LogRequestOptions options(int timeoutMs, CLogSearch::Failure& failure)
{
    courier::LogRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.message = &failure.message;
    return options;
}

}  // namespace

LogFetches courierLogFetches()
{
    LogFetches fetches;
    fetches.search = [](protocol::LogFilterConditionSupportedData& reply, const protocol::LogCodition& condition,
                        CLogSearch::Failure& failure) {
        const int wait = configuredWait("VS_LOG_REQUEST_TIMEOUT_MS", kLongestSearchWaitMs);
        const bool answered = courier::CSearchFilterLogsComm::request(reply, condition, options(wait, failure));
        if (!answered) {
            explainFailure(failure);
        }
        return answered;
    };
    fetches.backup = [](protocol::LogFilterConditionSupportedData& reply, CLogSearch::Failure& failure) {
        const int wait = configuredWait("VS_LOG_BACKUP_TIMEOUT_MS", kLongestBackupWaitMs);
        const bool answered = courier::CLogBackupComm::request(reply, options(wait, failure));
        if (!answered) {
            explainFailure(failure);
        }
        return answered;
    };
    fetches.users = [](std::vector<protocol::UserInfo>& users, CLogSearch::Failure& failure) {
        const int wait = configuredWait("VS_LOG_REQUEST_TIMEOUT_MS", kLongestSearchWaitMs);
        protocol::UserInfoListData list;
        if (!courier::CGetAllUserBasicInfoComm::request(list, options(wait, failure))) {
            explainFailure(failure);
            return false;
        }
        users = std::move(list.userInfoList);
        return true;
    };
    fetches.localFile = [](int type, const std::string& guid, std::string& path) {
        protocol::LocalFile file;
        file.type = type;
        file.guid = guid;
        protocol::LocalFileResultData found;
        if (!courier::CLocalFileComm::request(found, file)) {
            return false;
        }
        path = found.localFileResult.path;
        return true;
    };
    return fetches;
}

}  // namespace Log
