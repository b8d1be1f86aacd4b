#include "courier/LogViewerComm.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "courier/internal/TypedRequest.h"

namespace courier {

VS_JSON_RECORD_DEFINE(NoCondition);

namespace {

detail::CallOptions callOptions(const LogRequestOptions& options)
{
    detail::CallOptions call;
    call.timeoutMs = options.timeoutMs;
    call.message = options.message;
    return call;
}

}  // namespace

bool CSearchFilterLogsComm::request(protocol::LogFilterConditionSupportedData& data,
                                    const protocol::LogCodition& condition, const LogRequestOptions& options)
{
    return detail::sendTypedRequest(RequestKind::SearchFilterLogs, condition, &data, callOptions(options));
}

bool CLogBackupComm::request(protocol::LogFilterConditionSupportedData& data, const LogRequestOptions& options)
{
    return detail::sendTypedRequest(RequestKind::LogBackup, NoCondition(), &data, callOptions(options));
}

bool CGetAllUserBasicInfoComm::request(protocol::UserInfoListData& data, const LogRequestOptions& options)
{
    return detail::sendTypedRequest(RequestKind::AllUserBasicInfo, NoCondition(), &data, callOptions(options));
}

bool CGetDateTimeFormat::request(protocol::DateTimeFormatData& data)
{
    return detail::sendTypedRequest(RequestKind::DateTimeFormat, NoCondition(), &data);
}

bool CLocalFileComm::request(protocol::LocalFileResultData& data, const protocol::LocalFile& file)
{
    return detail::sendTypedRequest(RequestKind::LocalFile, file, &data);
}

}  // namespace courier
