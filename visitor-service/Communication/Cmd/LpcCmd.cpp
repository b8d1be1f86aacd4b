#include "Communication/Cmd/LpcCmd.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "Communication/ExitWindow.h"
#include "Communication/Cmd/CmdManager.h"
#include "Communication/Cmd/RouteTable.h"
#include "Communication/LpcInterface.h"
#include "CommonMethod/UserDataPath.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/TestSession.h"
#include "JSONStruct/ComponentLifecycleRecords.h"
#include "JSONStruct/ComponentRecords.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/RegistrationRecords.h"
#include "keel/CodePage.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"
#include "keel/Singleton.h"
#include "osl/OslFile.h"
#include "schemashift/DBExportAndImportImplHelper.h"
#include "schemashift/DatabaseGeneration.h"

namespace visitorserver {

namespace {

namespace fs = std::filesystem;

const char kComponentFolder[] = "VisitorManagement.S";
const char kServiceDatabaseName[] = "VisitorManagement";

template <class T>
T& instance()
{
    return Keel::CSingleton<T>::Instance();
}

std::string routeError()
{
    return makeReturnString(replies::kRouteRefused);
}

// A folder named by the framework is used only when it is an absolute, normalised path without
// "..", of an existing directory.
bool isAcceptableFolder(const std::string& folder)
{
    const fs::path path(folder);
    if (folder.empty() || !path.is_absolute() || path.lexically_normal() != path) {
        return false;
    }
    for (const fs::path& part : path) {
        if (part == "..") {
            return false;
        }
    }
    std::error_code error;
    return fs::is_directory(path, error);
}

// The "path" of an export or import request, converted to the local code page; "" with the
// refusal logged when it is not an acceptable folder.
std::string acceptedFolder(const std::string& utf8Path)
{
    const std::string folder = Keel::UTF8ToLocal(utf8Path);
    if (isAcceptableFolder(folder)) {
        return folder;
    }
    LOG_ERROR("Configuration Folder Is InValid.Path[%s]", protocol::logExcerpt(folder).c_str());
    return std::string();
}

// Reads an IPC request envelope around payload from body; false (logged with an excerpt of the
// body) when the body is not JSON.
bool parseRequest(const std::shared_ptr<protocol::ILPCData>& payload, const std::string& body)
{
    protocol::LPCRequestData request(payload);
    if (request.Parse(body)) {
        return true;
    }
    LOG_ERROR("Parsing JSON Failed. Body[%s].", protocol::logExcerpt(body).c_str());
    return false;
}

// Copies the configuration files as params say; the error of a failed copy is the base library's
// last error of the copy, or kConfigCopyFailed when the copy left none. An export (holdDatabase)
// copies the live database and then raises its generation, so that the exported file, put back by
// hand over the database later, is told at the next start (docs/database.md).
Keel::Error::ErrorCode copyConfigFiles(const SchemaShift::DBImplHelperParams& params, bool holdDatabase)
{
    std::string msg;
    Keel::Error::SetLastError(Keel::Error::ErrorCode());
    const auto copy = [&] { return SchemaShift::CDBExportAndImportImplHelper().copyFiles(msg, params); };
    const auto exportLive = [&] {
        if (!copy()) {
            return false;
        }
        std::string why;
        if (!SchemaShift::advanceGeneration(database(), params.sourcePath, kServiceDatabaseName, why)) {
            LOG_ERROR("The generation of the database is not raised after the export (%s): the exported file, put in "
                      "place of the database by hand, may go unnoticed at a later start.",
                      why.c_str());
        }
        return true;
    };
    if (holdDatabase ? CDatabaseConn::runExclusive(exportLive) : copy()) {
        return Keel::Error::ErrorCode();
    }
    LOG_ERROR("Failed to copyFiles. [msg-%s].", protocol::logExcerpt(msg).c_str());
    const Keel::Error::ErrorCode error = Keel::Error::GetLastError();
    return error != Keel::Error::ErrorCode() ? error : replies::kConfigCopyFailed;
}

}  // namespace

CLpcCmd::CLpcCmd(ipcbridge::tag_LPCReplyData& reply, const ipcbridge::tag_LPCCallBackData& call,
                 const RouteHandlers* handlers, std::string pathGuid)
    : call(&call), replyData(&reply), handlers(handlers), pathGuid(std::move(pathGuid))
{
}

// ---- Routes -----------------------------------------------------------------------------------

// Every route but the template test answers by its row of the route table (RouteTable.cpp).
void CLpcCmd::answerRoute(void (CLpcCmd::*operation)())
{
    const int method = routeMethod();
    for (const RouteRow& row : routeTable()) {
        if (row.operation != operation) {
            continue;
        }
        const bool wantsGuid = row.pattern.find(kGuidSegment) != std::string::npos;
        for (const RouteMethod& taken : row.methods) {
            if (taken.method == method && (!wantsGuid || !pathGuid.empty())) {
                std::string text;
                taken.call({*handlers, call->body, pathGuid, text});
                reply(std::move(text));
                return;
            }
        }
    }
    reply(routeError());
}

void CLpcCmd::appointment()
{
    answerRoute(&CLpcCmd::appointment);
}

void CLpcCmd::appointmentWithGuid()
{
    answerRoute(&CLpcCmd::appointmentWithGuid);
}

void CLpcCmd::appointmentByCondition()
{
    answerRoute(&CLpcCmd::appointmentByCondition);
}

void CLpcCmd::basicSetting()
{
    answerRoute(&CLpcCmd::basicSetting);
}

void CLpcCmd::accessPointGroup()
{
    answerRoute(&CLpcCmd::accessPointGroup);
}

void CLpcCmd::accessPointGroupWithGuid()
{
    answerRoute(&CLpcCmd::accessPointGroupWithGuid);
}

void CLpcCmd::visitorRecord()
{
    answerRoute(&CLpcCmd::visitorRecord);
}

void CLpcCmd::visitorErrorRecord()
{
    answerRoute(&CLpcCmd::visitorErrorRecord);
}

void CLpcCmd::visitorDownloadFailedRecord()
{
    answerRoute(&CLpcCmd::visitorDownloadFailedRecord);
}

void CLpcCmd::visitorRight()
{
    answerRoute(&CLpcCmd::visitorRight);
}

void CLpcCmd::permission()
{
    answerRoute(&CLpcCmd::permission);
}

void CLpcCmd::templateTest()
{
    protocol::ReturnData envelope;
    protocol::TemplateTest request;
    std::string checkError;
    if (getMethodType() != METHOD_POST) {
        envelope.code = replies::kTemplateMethodRefused.code;
        envelope.msg = replies::kTemplateMethodRefused.text;
    } else if (!protocol::TParseJSONStr(request, call->body)) {
        envelope.code = replies::kTemplateBodyNotParsed.code;
        envelope.msg = replies::kTemplateBodyNotParsed.text;
    } else if (!request.Check(checkError)) {
        envelope.code = replies::kTemplateInputRefused.code;
        envelope.msg = replies::kTemplateInputRefused.text + checkError;
    } else {
        // The row counts as stored only once its batch has committed.
        if (CDatabaseConn::runBatch([&] { return TestSession::insert(request.test); })) {
            auto data = std::make_shared<protocol::TemplateTestRspData>();
            data->templateTestRsp.test = Keel::GuidUtil::CreateGuid();
            envelope.data = data;
        } else {
            envelope.code = replies::kDatabaseFailed.code;
            envelope.msg = replies::kDatabaseFailed.text;
        }
    }
    reply(envelope.ToJson());
}

// ---- IPC methods ------------------------------------------------------------------------------

void CLpcCmd::getPermissionCode()
{
    LPCResponseData envelope;
    envelope.method = "getPermCode";
    const auto request = std::make_shared<protocol::PermissionCodeRequestData>();
    if (parseRequest(request, call->body)) {
        auto data = std::make_shared<protocol::PermissionCodeResponseData>();
        data->pcode = instance<CCmdManager>().findPermissionCode(request->url, request->method);
        envelope.data = data;
    } else {
        envelope.error = replies::kPermCodeBodyNotParsed;
    }
    reply(envelope.ToJson());
}

void CLpcCmd::exportConfigFile()
{
    LPCResponseData envelope;
    envelope.method = "exportConfigurationFiles";
    const auto request = std::make_shared<protocol::ExportConfigurationFilesRequestData>();
    if (!parseRequest(request, call->body)) {
        envelope.error = replies::kExportBodyNotParsed;
    } else {
        const std::string folder = acceptedFolder(request->path);
        if (folder.empty()) {
            envelope.error = replies::kFolderRefused;
        } else {
            SchemaShift::DBImplHelperParams params;
            params.destPath = folder;
            params.destFolder = kComponentFolder;
            params.sourcePath = instance<comm_method::CUserDataPath>().dbPath();
            params.dbNames = {kServiceDatabaseName};
            // The live database is copied while no statement or transaction runs on it.
            envelope.error = copyConfigFiles(params, true);
        }
    }
    reply(envelope.ToJson());
}

void CLpcCmd::importConfigFile()
{
    LPCResponseData envelope;
    envelope.method = "importConfigurationFiles";
    const auto request = std::make_shared<protocol::ImportConfigurationFilesRequestData>();
    if (!parseRequest(request, call->body)) {
        envelope.error = replies::kImportBodyNotParsed;
    } else {
        const std::string folder = acceptedFolder(request->path);
        if (folder.empty()) {
            envelope.error = replies::kFolderRefused;
        } else if (OSL_AccessFile((fs::path(folder) / kComponentFolder).c_str(), 0) == 0) {
            SchemaShift::DBImplHelperParams params;
            params.destPath = instance<comm_method::CUserDataPath>().importPath();
            params.sourcePath = folder;
            params.sourceFolder = kComponentFolder;
            params.dbNames = {kServiceDatabaseName};
            envelope.error = copyConfigFiles(params, false);
        }
        // A folder without the component's files has nothing to import: success.
    }
    reply(envelope.ToJson());
}

void CLpcCmd::exitProcess()
{
    wakeupExit();
    LOG_INFO("Exit Process Success.");
    reply(std::string());
}

// ---- Call and reply ---------------------------------------------------------------------------

int CLpcCmd::getMethodType() const
{
    const auto header = call->headers.find("method");
    if (header == call->headers.end()) {
        return METHOD_NONE;
    }
    if (header->second == "POST") {
        return METHOD_POST;
    }
    if (header->second == "POST_GET") {
        return METHOD_POST_GET;
    }
    if (header->second == "POST_DELETE") {
        return METHOD_POST_DELETE;
    }
    return METHOD_NONE;
}

std::string CLpcCmd::getUrl() const
{
    const auto header = call->headers.find("url");
    return header != call->headers.end() ? header->second : std::string();
}

int CLpcCmd::routeMethod() const
{
    return handlers != nullptr ? getMethodType() : METHOD_NONE;
}

void CLpcCmd::reply(std::string body)
{
    replyData->id1 = call->id1;
    replyData->id2 = call->id2;
    replyData->text1 = call->text1;
    replyData->headers = call->headers;
    replyData->body = std::move(body);
}

}  // namespace visitorserver
