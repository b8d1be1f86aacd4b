#include "CommonMethod/TSLoadManager.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include "CommonMethod/Proto.h"
#include "CommonMethod/UserDataPath.h"
#include "keel/Log.h"

namespace comm_method {

namespace {

struct Language {
    const char* folder;
    const char* file;
};

// Indexed by language number. Some file names do not follow the folder name (Slovak "sl.ts" but
// Slovenian "sv.ts", Estonian "es.ts", Swedish "se.ts", Deutsch "gm.ts"); they are the names the
// suite's translation files carry.
constexpr Language kLanguages[] = {
    {"English", "en.ts"},     {"Chinese", "zh.ts"},        {"Greek", "gr.ts"},       {"Dutch", "du.ts"},
    {"Czech", "cz.ts"},       {"Slovak", "sl.ts"},         {"French", "fr.ts"},      {"Italian", "it.ts"},
    {"Russian", "ru.ts"},     {"Korean", "ko.ts"},         {"Thai", "th.ts"},        {"zh_TW", "zh_TW.ts"},
    {"Malaysia", "ml.ts"},    {"Hebrew", "hb.ts"},         {"Bulgarian", "bu.ts"},   {"Portuguese", "pt.ts"},
    {"Spainish", "sp.ts"},    {"Polish", "po.ts"},         {"Hungarian", "hg.ts"},   {"Deutsch", "gm.ts"},
    {"Croatian", "cr.ts"},    {"Finnish", "fi.ts"},        {"Vietnamese", "vn.ts"},  {"Japanese", "ja.ts"},
    {"Turkish", "tu.ts"},     {"Danish", "da.ts"},         {"Norwegian", "nw.ts"},   {"Romanian", "ro.ts"},
    {"Slovenian", "sv.ts"},   {"Serbian", "sr.ts"},        {"Estonian", "es.ts"},    {"Swedish", "se.ts"},
    {"Lithuanian", "lt.ts"},  {"PortugueseBrazil", "pb.ts"}, {"Arabic", "ar.ts"},    {"Ukrainian", "uk.ts"},
    {"Indonesia", "id.ts"},
};

const Language* findLanguage(int languageType)
{
    const int count = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);
    return languageType >= 0 && languageType < count ? &kLanguages[languageType] : nullptr;
}

// Only messages with exactly one source and one translation are selected, so the n-th source and
// the n-th translation always belong to the same message.
const char kPairedMessages[] = "/TS/context/message[count(source)=1 and count(translation)=1]";

}  // namespace

std::string getLanguageName(int languageType)
{
    const Language* language = findLanguage(languageType);
    return language == nullptr ? std::string() : language->folder;
}

std::string getLanguageFileName(int languageType)
{
    const Language* language = findLanguage(languageType);
    return language == nullptr ? std::string() : language->file;
}

CTSLoadManager::~CTSLoadManager()
{
    if (loaded) {
        std::unique_lock<boost::shared_mutex> lock(mutex);
        translations.clear();
        loaded = false;
    }
}

void CTSLoadManager::init()
{
    if (loaded) {
        return;
    }
    std::unique_lock<boost::shared_mutex> lock(mutex);
    translations.clear();
    loaded = true;
}

void CTSLoadManager::loadTranslate(const std::string& path)
{
    std::string text;
    if (!readWholeFile(text, path)) {
        LOG_ERROR("Faild to load translate file [%s].", path.c_str());
        return;
    }
    std::unique_lock<boost::shared_mutex> lock(mutex);
    proto::CXmlProto document;
    document.set_str(text);
    const std::string sources = std::string(kPairedMessages) + "/source";
    const std::string targets = std::string(kPairedMessages) + "/translation";
    const int count = document.get_node_count(kPairedMessages);
    // All sources first, then all translations: each expression is evaluated once that way.
    std::vector<std::string> sourceTexts;
    sourceTexts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        sourceTexts.push_back(document.get_value_at(sources, i));
    }
    for (int i = 0; i < count; ++i) {
        translations[sourceTexts[static_cast<size_t>(i)]] = document.get_value_at(targets, i);
    }
}

std::string CTSLoadManager::translate(const std::string& text) const
{
    if (!loaded) {
        return text;
    }
    std::shared_lock<boost::shared_mutex> lock(mutex);
    const auto found = translations.find(text);
    return found == translations.end() ? text : found->second;
}

}  // namespace comm_method
