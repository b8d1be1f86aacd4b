#pragma once

#include <set>
#include <string>

namespace visitorserver {

// The controllers that may hold a visitor record (table VisitorRecordDevice, one row a pair): a
// controller goes in when an add of the record is sent to it, and comes out when a removal there
// succeeds or finds the record already gone, or when the controller is removed. Stateless; every
// function runs one statement on the shared CDatabaseConn, from any thread. A write gives true
// only when its statement ran (the connection has logged a failed one).
class RecordDeviceSession {
public:
    // Puts `deviceGuid` into the record's set (nothing when it is there already).
    [[nodiscard]] static bool add(const std::string& visitorRecordId, const std::string& deviceGuid);
    // Takes `deviceGuid` out of the record's set.
    [[nodiscard]] static bool remove(const std::string& visitorRecordId, const std::string& deviceGuid);
    // Takes `deviceGuid` out of every record's set.
    [[nodiscard]] static bool removeDevice(const std::string& deviceGuid);
    // The record's set, added to `devices`. False when the read failed.
    [[nodiscard]] static bool queryByRecord(std::set<std::string>& devices, const std::string& visitorRecordId);
};

}  // namespace visitorserver
