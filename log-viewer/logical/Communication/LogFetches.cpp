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

// Whether the user can ask again: a request that no answer came for in time says "try again
// later" only when there is a way to ask again.
enum class Retry { Offered, None };

// Why a log request failed, in the user's words: the framework's message, or, when none came
// back, why not and what to do. On the thread that made the request, whose last error it reads.
void explainFailure(CLogSearch::Failure& failure, Retry retry)
{
    const Keel::Error::ErrorCode error = Keel::Error::GetLastError();
    failure.refused = !failure.message.empty() || error.first != kIpcErrorModule;
    if (!failure.message.empty()) {
        return;
    }
    QString text;
    if (error.first == kIpcErrorModule && error.second == ipcbridge::kLpcTimeout) {
        text = windowText(retry == Retry::Offered ? "TheFrameworkDidNotAnswerInTime" : "TheLogStoreDidNotAnswerInTime");
    } else if (error.first == kIpcErrorModule &&
               (error.second == ipcbridge::kLpcNotConnected || error.second == ipcbridge::kLpcLinkLost ||
                error.second == ipcbridge::kLpcNotInitialised)) {
        text = windowText("TheConnectionToTheFrameworkIsLost");
    } else {
        text = windowText("RequestError").arg(QStringLiteral("%1-%2").arg(error.first).arg(error.second));
    }
    failure.message = text.toStdString();
}

// Sends a request with the wait that `variable` sets (at most `longest`); a failure is explained
// for the user.
template <class Send>
bool sendWithin(const char* variable, int longest, CLogSearch::Failure& failure, Send send,
                Retry retry = Retry::Offered)
{
    courier::LogRequestOptions options;
    options.timeoutMs = configuredWait(variable, longest);
    options.message = &failure.message;
    const bool answered = send(options);
    if (!answered) {
        explainFailure(failure, retry);
    }
    return answered;
}

}  // namespace

LogFetches courierLogFetches()
{
    LogFetches fetches;
    fetches.search = [](protocol::LogFilterConditionSupportedData& reply, const protocol::LogCodition& condition,
                        CLogSearch::Failure& failure) {
        return sendWithin("VS_LOG_REQUEST_TIMEOUT_MS", kLongestSearchWaitMs, failure, [&](const auto& options) {
            return courier::CSearchFilterLogsComm::request(reply, condition, options);
        });
    };
    fetches.backup = [](protocol::LogFilterConditionSupportedData& reply, CLogSearch::Failure& failure) {
        return sendWithin("VS_LOG_BACKUP_TIMEOUT_MS", kLongestBackupWaitMs, failure,
                          [&](const auto& options) { return courier::CLogBackupComm::request(reply, options); });
    };
    fetches.users = [](std::vector<protocol::UserInfo>& users, CLogSearch::Failure& failure) {
        protocol::UserInfoListData list;
        // The list is asked for again only when the framework tells of a change: nothing to try.
        if (!sendWithin(
                "VS_LOG_REQUEST_TIMEOUT_MS", kLongestSearchWaitMs, failure,
                [&](const auto& options) { return courier::CGetAllUserBasicInfoComm::request(list, options); },
                Retry::None)) {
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
