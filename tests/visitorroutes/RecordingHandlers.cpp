#include "visitorroutes/RecordingHandlers.h"

#include <gtest/gtest.h>

#include "Communication/Cmd/CmdManager.h"
#include "Communication/Cmd/RouteHandlers.h"
#include "Logic/AccessPointGroupLogic.h"
#include "Logic/AppointmentLogic.h"
#include "Logic/BasicSettingLogic.h"
#include "Logic/PermissionLogic.h"
#include "Logic/VisitorConfigTaskManager.h"
#include "Logic/VisitorRecordLogic.h"
#include "keel/Singleton.h"

namespace routetest {

namespace {
const char kMarker[] = "recorded:";
}  // namespace

// "recorded:<name>\n<guid>\n<body>": name and GUID never hold a line break, the body may.
std::string recordCall(const HandlerCall& call)
{
    return kMarker + call.name + "\n" + call.guid + "\n" + call.body;
}

HandlerCall readRecordedCall(const std::string& text)
{
    const std::string marker = kMarker;
    const size_t nameEnd = text.find('\n');
    const size_t guidEnd = nameEnd == std::string::npos ? nameEnd : text.find('\n', nameEnd + 1);
    if (text.compare(0, marker.size(), marker) != 0 || guidEnd == std::string::npos) {
        return HandlerCall();
    }
    return {text.substr(marker.size(), nameEnd - marker.size()), text.substr(guidEnd + 1),
            text.substr(nameEnd + 1, guidEnd - nameEnd - 1)};
}

}  // namespace routetest

namespace {

using routetest::recordCall;

// Handler objects that write what they were given into their reply text.
class RecordingAppointments : public visitorserver::CAppointmentLogic {
public:
    void addAppointment(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"addAppointment", body, ""});
    }
    void queryAppointment(std::string& reply) override { reply = recordCall({"queryAppointment", "", ""}); }
    void queryAppointmentByCondition(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"queryAppointmentByCondition", body, ""});
    }
    void modifyAppointment(std::string& reply, const std::string& body, const std::string& guid) override
    {
        reply = recordCall({"modifyAppointment", body, guid});
    }
    void deleteAppointment(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"deleteAppointment", body, ""});
    }
};

class RecordingBasicSetting : public visitorserver::CBasicSettingLogic {
public:
    void setBasicSetting(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"setBasicSetting", body, ""});
    }
    void getBasicSetting(std::string& reply) override { reply = recordCall({"getBasicSetting", "", ""}); }
};

class RecordingAccessPointGroups : public visitorserver::CAccessPointGroupLogic {
public:
    void queryAccessPointGroup(std::string& reply) override { reply = recordCall({"queryAccessPointGroup", "", ""}); }
    void addAccessPointGroup(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"addAccessPointGroup", body, ""});
    }
    void modifyAccessPointGroup(std::string& reply, const std::string& body, const std::string& guid) override
    {
        reply = recordCall({"modifyAccessPointGroup", body, guid});
    }
    void deleteAccessPointGroup(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"deleteAccessPointGroup", body, ""});
    }
};

class RecordingVisitorRecords : public visitorserver::CVisitorRecordLogic {
public:
    void queryVisitorRecord(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"queryVisitorRecord", body, ""});
    }
    void queryVisitorErrorRecord(std::string& reply, const std::string& guid) override
    {
        reply = recordCall({"queryVisitorErrorRecord", "", guid});
    }
    void queryDownloadFailedRecord(std::string& reply) override
    {
        reply = recordCall({"queryDownloadFailedRecord", "", ""});
    }
};

class RecordingVisitorRight : public visitorserver::VisitorConfigTaskManager {
public:
    void setRightConfig(std::string& reply) override { reply = recordCall({"setRightConfig", "", ""}); }
};

class RecordingPermission : public visitorserver::CPermissionLogic {
public:
    void downloadPermission(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"downloadPermission", body, ""});
    }
};

// Gives the command manager the recording handlers before the first test of the program.
class RecordingEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Keel::CSingleton<visitorserver::CCmdManager>::Instance().setHandlers(&handlers_); }
    void TearDown() override { Keel::CSingleton<visitorserver::CCmdManager>::Instance().setHandlers(nullptr); }

private:
    RecordingAppointments appointments_;
    RecordingVisitorRecords visitorRecords_;
    RecordingPermission permission_;
    RecordingBasicSetting basicSetting_;
    RecordingAccessPointGroups accessPointGroups_;
    RecordingVisitorRight visitorRight_;
    const visitorserver::RouteHandlers handlers_{appointments_, visitorRecords_,    permission_,
                                                 basicSetting_, accessPointGroups_, visitorRight_};
};

::testing::Environment* const kRecording = ::testing::AddGlobalTestEnvironment(new RecordingEnvironment);

}  // namespace
