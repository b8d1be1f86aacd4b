#pragma once

#include <map>
#include <mutex>
#include <string>

#include "JSONStruct/PersonRecords.h"

namespace frameworkhost {

// The framework's persons and their cards as far as the components ask for them: a person is
// kept by its "basic" "guid" with all it holds, and each of its cards answers the lookup of the
// card's owner. Thread-safe.
class CPersonDirectory {
public:
    // Keeps `person` under person.basic.guid, replacing an earlier person of that guid (whose
    // cards go with it). False with `error` set, and nothing changed, when the guid is empty, a
    // card has no number or a card number belongs to another person.
    bool addPerson(const protocol::personnelcommon::PersonnelResp& person, std::string& error);

    // The owner of card `cardNo`: the card with its holder's guid and, when withPerson, the
    // holder's data (else personnelResp stays at its defaults). False when no person holds it.
    bool findByCard(const std::string& cardNo, bool withPerson,
                    protocol::personnelcommon::CardInfowithPguidData& found);

private:
    std::mutex mutex_;
    std::map<std::string, protocol::personnelcommon::PersonnelResp> persons_;  // by guid
    std::map<std::string, std::string> owners_;                                  // card number -> guid
};

// Reads the body of POST /host/persons: one person as the framework's person record,
// {"basic": {"guid", "name", "effectiveTime", "expireTime", ...}, "cardList": [{"no"}, ...], ...}.
// False with `error` set when the body is not such an object.
bool parsePerson(const std::string& body, protocol::personnelcommon::PersonnelResp& person, std::string& error);

}  // namespace frameworkhost
