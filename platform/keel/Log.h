#pragma once

#include <memory>
#include <string>

#include "keel/Singleton.h"

namespace Keel {

enum class LogLevel { Info, Warn, Error, Fatal };

namespace details {

// The process logger, over Apache log4cxx.
//
// Every line goes to the root logger of log4cxx at the matching level (INFO, WARN, ERROR, FATAL)
// with its location (function signature as __PRETTY_FUNCTION__ gives it, source file, line), so
// the layouts of the properties file decide how a line looks on disk. Every line also reaches
// the live LogCapture objects, whether log4cxx is set up or not.
//
// Until InitLog succeeds, after UninitLog, and after an InitLog that failed, lines reach only
// the captures: nothing is written anywhere else and nothing fails. Fatal only logs; it does not
// end the process. All operations are thread-safe; lines logged while InitLog or UninitLog runs
// wait for it. The object lives until the process ends and may be used during static destruction;
// after main returns, lines are no longer written to log4cxx.
class CLog : public CNoncopyable {
public:
    static CLog& Instance();

    // Configures log4cxx from a properties file (log4j.* keys), replacing any earlier
    // configuration. The file is read as UTF-8, and its paths may hold any UTF-8 characters.
    // Writer appenders without an Encoding option write UTF-8. False when the file cannot be
    // read or log4cxx rejects it; logging then goes to the captures only.
    bool InitLog(const std::string& propertiesPath);

    // Flushes and closes the appenders; later lines reach the captures only until InitLog.
    void UninitLog();

    // One line at `level`: `format` and the arguments follow printf. Use the LOG_* macros.
    void Write(LogLevel level, const char* function, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

private:
    CLog();
    ~CLog();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace details
}  // namespace Keel

// LOG_INFO(format, ...) and the like: one printf-style line with the calling function's
// signature, file and line.
#define KEEL_LOG_AT(level, ...) \
    ::Keel::details::CLog::Instance().Write((level), __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_INFO(...) KEEL_LOG_AT(::Keel::LogLevel::Info, __VA_ARGS__)
#define LOG_WARN(...) KEEL_LOG_AT(::Keel::LogLevel::Warn, __VA_ARGS__)
#define LOG_ERROR(...) KEEL_LOG_AT(::Keel::LogLevel::Error, __VA_ARGS__)
#define LOG_FATAL(...) KEEL_LOG_AT(::Keel::LogLevel::Fatal, __VA_ARGS__)
