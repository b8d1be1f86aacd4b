#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keel/Singleton.h"

namespace visitorserver {

// A visit reason that clients offer for choice; appointments name it by id.
struct VisitReasonInfo {
    std::string VisitReasonID;
    std::string Name;
};

// The basic visitor settings: one number list per appointment field (stored and returned as the
// client sent it, never interpreted), the appointment day and the visit reasons.
struct BasicSettingInfo {
    std::vector<int32_t> Name;
    std::vector<int32_t> Gender;
    std::vector<int32_t> Phone;
    std::vector<int32_t> VisitExpectTime;
    std::vector<int32_t> LeaveExpectTime;
    std::vector<int32_t> VisitReason;
    std::vector<int32_t> Receptionist;
    std::vector<int32_t> Organization;
    std::vector<int32_t> AccessPointGroup;
    std::vector<int32_t> AccompanyingPersonnelNumber;
    std::vector<int32_t> IdentityType;
    std::vector<int32_t> IdentityCode;
    std::vector<int32_t> PlateCode;
    std::vector<int32_t> Company;
    std::vector<int32_t> Belongs;
    std::vector<int32_t> Address;
    std::vector<int32_t> Remark;
    int32_t AppointmentDay = 0;
    std::vector<VisitReasonInfo> visitReasons;
};

// The settings table BasicSetting (at most one row). Stateless; statements run on the shared
// CDatabaseConn from any thread; a read gives false when its query failed.
class BasicSettingSession {
public:
    // Replaces the settings row and then all visit reasons, as one batch, so that saves of
    // several threads never mix: everything is stored, or (false) nothing is and the earlier
    // settings and reasons stay as they were.
    [[nodiscard]] static bool save(const BasicSettingInfo& setting);
    // Fills `setting` from the settings row and appends the visit reasons; leaves it untouched
    // when there is no settings row.
    // False when a query failed.
    [[nodiscard]] static bool query(BasicSettingInfo& setting);
};

// The visit-reason table VisitReason, same rules.
class VisitReasonSession {
public:
    // Deletes every visit reason and stores `reasons` in order, as one batch: all of it, or
    // (false) nothing; inside a batch of the caller, a failure undoes that whole batch.
    [[nodiscard]] static bool replaceAll(const std::vector<VisitReasonInfo>& reasons);
    // Appends every visit reason, in the database's order. False when the query failed.
    [[nodiscard]] static bool queryAll(std::vector<VisitReasonInfo>& reasons);
    // `name`: the reason's name; "" when there is no such reason.
    [[nodiscard]] static bool queryName(std::string& name, const std::string& visitReasonId);
};

// The basic settings as the rest of the service reaches them:
// Keel::CSingleton<BasicSettingManager>::Instance(). No state; any thread.
class BasicSettingManager : public Keel::CNoncopyable {
public:
    // True only when the settings were stored (BasicSettingSession::save).
    [[nodiscard]] bool setBasicSetting(const BasicSettingInfo& setting);
    // False when the settings cannot be read (BasicSettingSession::query).
    [[nodiscard]] bool getBasicSetting(BasicSettingInfo& setting);

private:
    friend class Keel::CSingleton<BasicSettingManager>;
    BasicSettingManager() = default;
    ~BasicSettingManager() = default;
};

}  // namespace visitorserver
