#include "host/PersonDirectory.h"

#include "JSONStruct/JsonText.h"

namespace frameworkhost {

bool CPersonDirectory::addPerson(const protocol::personnelcommon::PersonnelResp& person, std::string& error)
{
    const std::string& guid = person.basic.guid;
    if (guid.empty()) {
        error = "a person needs a \"basic\" \"guid\"";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const protocol::personnelcommon::Card& card : person.cardList) {
        if (card.no.empty()) {
            error = "every card needs a \"no\"";
            return false;
        }
        const auto owner = owners_.find(card.no);
        if (owner != owners_.end() && owner->second != guid) {
            error = "card [" + card.no + "] belongs to person [" + owner->second + "]";
            return false;
        }
    }
    const auto earlier = persons_.find(guid);
    if (earlier != persons_.end()) {
        for (const protocol::personnelcommon::Card& card : earlier->second.cardList) {
            owners_.erase(card.no);
        }
    }
    persons_[guid] = person;
    for (const protocol::personnelcommon::Card& card : person.cardList) {
        owners_[card.no] = guid;
    }
    return true;
}

bool CPersonDirectory::findByCard(const std::string& cardNo, bool withPerson,
                                  protocol::personnelcommon::CardInfowithPguidData& found)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto owner = owners_.find(cardNo);
    if (owner == owners_.end()) {
        return false;
    }
    const protocol::personnelcommon::PersonnelResp& person = persons_.at(owner->second);
    found.cardInfowithPguid.personnelGUID = owner->second;
    for (const protocol::personnelcommon::Card& card : person.cardList) {
        if (card.no == cardNo) {
            found.cardInfowithPguid.card = card;
        }
    }
    if (withPerson) {
        found.personnelResp = person;
    }
    return true;
}

bool parsePerson(const std::string& body, protocol::personnelcommon::PersonnelResp& person, std::string& error)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(body);
    if (!root || !cJSON_IsObject(root.get()) || !cJSON_IsObject(cJSON_GetObjectItemCaseSensitive(root.get(), "basic"))) {
        error = "the body must be a person {\"basic\": {\"guid\", ...}, \"cardList\": [{\"no\"}, ...]}";
        return false;
    }
    person.Parse(root.get());
    return true;
}

}  // namespace frameworkhost
