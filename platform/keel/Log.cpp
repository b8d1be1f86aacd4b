#include "keel/Log.h"

#include "keel/internal/CaptureHub.h"
#include "keel/internal/Format.h"

#include <log4cxx/helpers/bytearrayinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/location/locationinfo.h>

#include <cstdarg>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <mutex>
#include <shared_mutex>
#include <strings.h>

namespace Keel {
namespace details {

namespace {

// log4cxx turns file names and message bytes into characters through the calling thread's C
// locale, which is "C" in a program that never calls setlocale: every non-ASCII byte would
// become "?". Our texts are UTF-8, so its calls run under a UTF-8 locale for this thread only.
class ScopedUtf8Locale {
public:
    ScopedUtf8Locale()
    {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8 != static_cast<locale_t>(0)) {
            previous_ = ::uselocale(utf8);
        }
    }
    ~ScopedUtf8Locale()
    {
        if (previous_ != static_cast<locale_t>(0)) {
            ::uselocale(previous_);
        }
    }
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

// log4cxx reads a properties stream as ISO-8859-1, one character per byte. This gives the
// original bytes back, so that a UTF-8 file keeps its characters.
std::string Latin1ToBytes(const log4cxx::LogString& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[++i]);
            bytes.push_back(static_cast<char>(((c & 0x03) << 6) | (next & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(c));
        }
    }
    return bytes;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether `key` names an appender ("log4j.appender.NAME", no option after the name).
bool IsAppenderKey(const std::string& key)
{
    for (const char* prefix : {"log4j.appender.", "log4cxx.appender."}) {
        if (StartsWith(key, prefix)) {
            return key.find('.', std::char_traits<char>::length(prefix)) == std::string::npos;
        }
    }
    return false;
}

bool HasOption(const log4cxx::helpers::Properties& properties, const std::string& appenderKey,
               const std::string& option)
{
    const std::string wanted = appenderKey + "." + option;
    for (const log4cxx::LogString& key : properties.propertyNames()) {
        if (key.size() == wanted.size() && strncasecmp(key.c_str(), wanted.c_str(), wanted.size()) == 0) {
            return true;
        }
    }
    return false;
}

// The properties of the file at `path`, with their UTF-8 characters, and UTF-8 as the encoding
// of every appender that names none. False when the file cannot be read.
bool LoadProperties(const std::string& path, log4cxx::helpers::Properties& properties)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const log4cxx::helpers::ByteList bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return false;
    }
    log4cxx::helpers::Properties latin1;
    latin1.load(std::make_shared<log4cxx::helpers::ByteArrayInputStream>(bytes));
    for (const log4cxx::LogString& key : latin1.propertyNames()) {
        properties.setProperty(Latin1ToBytes(key), Latin1ToBytes(latin1.getProperty(key)));
    }
    for (const log4cxx::LogString& key : properties.propertyNames()) {
        if (IsAppenderKey(key) && !HasOption(properties, key, "Encoding")) {
            properties.setProperty(key + ".Encoding", "UTF-8");
        }
    }
    return true;
}

}  // namespace

struct CLog::State {
    std::shared_mutex mutex;           // shared: writing a line; exclusive: (re)configuring
    log4cxx::LoggerPtr logger;         // set while configured
    log4cxx::LevelPtr levels[4];       // by LogLevel
    bool exitHookSet = false;
};

CLog::CLog() : state_(new State) {}

CLog::~CLog() = default;

CLog& CLog::Instance()
{
    // Never destroyed: lines may still be logged while static objects are torn down.
    static CLog* const instance = new CLog;
    return *instance;
}

bool CLog::InitLog(const std::string& propertiesPath)
{
    std::unique_lock<std::shared_mutex> lock(state_->mutex);
    try {
        ScopedUtf8Locale utf8;
        if (state_->logger) {
            state_->logger.reset();
            log4cxx::LogManager::resetConfiguration();
        }
        log4cxx::helpers::Properties properties;
        if (!LoadProperties(propertiesPath, properties)) {
            return false;
        }
        // Drops whatever log4cxx set up by itself when first touched.
        log4cxx::LogManager::resetConfiguration();
        if (log4cxx::PropertyConfigurator::configure(properties) != log4cxx::spi::ConfigurationStatus::Configured) {
            log4cxx::LogManager::resetConfiguration();
            return false;
        }
        state_->levels[static_cast<int>(LogLevel::Info)] = log4cxx::Level::getInfo();
        state_->levels[static_cast<int>(LogLevel::Warn)] = log4cxx::Level::getWarn();
        state_->levels[static_cast<int>(LogLevel::Error)] = log4cxx::Level::getError();
        state_->levels[static_cast<int>(LogLevel::Fatal)] = log4cxx::Level::getFatal();
        state_->logger = log4cxx::LogManager::getRootLogger();
        if (!state_->exitHookSet) {
            // Registered after log4cxx's own statics exist, so it runs before they are destroyed.
            state_->exitHookSet = std::atexit(+[] { CLog::Instance().UninitLog(); }) == 0;
        }
        return true;
    } catch (const std::exception&) {
        state_->logger.reset();
        return false;
    }
}

void CLog::UninitLog()
{
    std::unique_lock<std::shared_mutex> lock(state_->mutex);
    if (!state_->logger) {
        return;
    }
    state_->logger.reset();
    try {
        ScopedUtf8Locale utf8;
        log4cxx::LogManager::resetConfiguration();
    } catch (const std::exception&) {
        // The appenders are gone either way; nothing more can be done about a failed close.
    }
}

void CLog::Write(LogLevel level, const char* function, const char* file, int line, const char* format, ...)
{
    try {
        const bool toCaptures = internal::CapturesActive();
        std::shared_lock<std::shared_mutex> lock(state_->mutex);
        const log4cxx::LevelPtr& log4cxxLevel = state_->levels[static_cast<int>(level)];
        const bool toLog4cxx = state_->logger && state_->logger->isEnabledFor(log4cxxLevel);
        if (!toLog4cxx && !toCaptures) {
            return;
        }
        va_list args;
        va_start(args, format);
        std::string message = internal::VFormat(format, args);
        va_end(args);
        function = function != nullptr ? function : "";
        file = file != nullptr ? file : "";

        if (toLog4cxx) {
            ScopedUtf8Locale utf8;
            const log4cxx::spi::LocationInfo location(
                file, log4cxx::spi::LocationInfo::calcShortFileName(file), function, line);
            state_->logger->forcedLogLS(log4cxxLevel, message, location);
        }
        lock.unlock();
        if (toCaptures) {
            internal::DeliverToCaptures(LogRecord{level, std::move(message), function, file, line});
        }
    } catch (...) {
        // A line that cannot be written must not take its caller down.
    }
}

}  // namespace details
}  // namespace Keel
