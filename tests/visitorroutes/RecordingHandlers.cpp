#include "visitorroutes/RecordingHandlers.h"

#include <gtest/gtest.h>

#include "Communication/Cmd/CmdManager.h"
#include "Communication/Cmd/RouteHandlers.h"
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

// Handler objects that write what they were given into their reply text: one object stands for
// all six.
class RecordingHandlers : public visitorserver::IAppointmentHandler,
                          public visitorserver::IVisitorRecordHandler,
                          public visitorserver::IPermissionHandler,
                          public visitorserver::IBasicSettingHandler,
                          public visitorserver::IAccessPointGroupHandler,
                          public visitorserver::IVisitorRightHandler {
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

    void setBasicSetting(std::string& reply, const std::string& body) override
    {
        reply = recordCall({"setBasicSetting", body, ""});
    }
    void getBasicSetting(std::string& reply) override { reply = recordCall({"getBasicSetting", "", ""}); }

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

    void setRightConfig(std::string& reply) override { reply = recordCall({"setRightConfig", "", ""}); }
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
    RecordingHandlers recording_;
    const visitorserver::RouteHandlers handlers_{recording_, recording_, recording_,
                                                 recording_, recording_, recording_};
};

::testing::Environment* const kRecording = ::testing::AddGlobalTestEnvironment(new RecordingEnvironment);

}  // namespace
