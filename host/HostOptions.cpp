#include "host/HostOptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "ipcbridge/IpcSettings.h"
#include "keel/FileUtil.h"

namespace frameworkhost {
namespace {

namespace fs = std::filesystem;

std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    fs::path normal = (error ? fs::path(path) : absolute).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();  // "/run/x/" -> "/run/x"
    }
    return normal.string();
}

// A program named without a folder lies beside framework-host; any other is a path.
std::string programPath(const std::string& program)
{
    if (program.find('/') == std::string::npos) {
        return Keel::FileUtil::GetCurExeDir() + program;
    }
    return absolutePath(program);
}

constexpr size_t kMaxTokenBytes = 4096;

// The first line of the file at path, without its line end and trailing blanks; false when the
// file cannot be read, or that line is empty or longer than kMaxTokenBytes.
bool readToken(const std::string& path, std::string& token)
{
    std::ifstream in(path, std::ios::binary);
    std::string line(kMaxTokenBytes + 1, '\0');
    if (!in) {
        return false;
    }
    in.getline(&line[0], static_cast<std::streamsize>(line.size()));
    const std::streamsize got = in.gcount();
    const bool wholeLine = !in.fail() || in.eof();
    line.resize(static_cast<size_t>(got));
    if (!line.empty() && line.back() == '\0') {
        line.pop_back();  // the line end that getline took
    }
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (!wholeLine || line.empty() || line.size() > kMaxTokenBytes) {
        return false;
    }
    token = line;
    return true;
}

}  // namespace

int parseHostOptions(int argc, const char* const* argv, HostOptions& options)
{
    CLI::App app{
        "framework-host: the stand-in for the host client framework. It serves the components' IPC "
        "link, starts the components, answers their requests to the framework and offers a loopback "
        "HTTP gateway (see docs/host.md)."};
    app.option_defaults()->always_capture_default();
    std::string runtimeDir = ipcbridge::SocketDirectory();
    app.add_option("--runtime-dir", runtimeDir, "folder of the IPC sockets and the gateway files (made 0700)")
        ->type_name("DIR");
    app.add_option("--user-data-root", options.userDataRoot,
                   "folder that stands for the public users folder, given to the components")
        ->type_name("DIR");
    app.add_option("--http-port", options.httpPort, "gateway port on 127.0.0.1 (0: a free port)")
        ->type_name("PORT")
        ->check(CLI::Range(0, 65535));
    app.add_option("--start", options.programs,
                   "a component program to start (repeatable), beside framework-host "
                   "or by path")
        ->type_name("PROGRAM")
        ->allow_extra_args(false);
    app.add_option("--component-args", options.componentArgs, "the fourth argument given to every component")
        ->type_name("TEXT");
    app.add_option("--reply-timeout", options.replyTimeoutMs, "longest wait for a component's reply, in ms")
        ->type_name("MS")
        ->check(CLI::Range(1, 3600000));
    app.add_option("--reply-least-rate", options.leastReplyRate,
                   "least rate, in bytes a second, at which a client must take the journal's streamed lists: the whole "
                   "reply within 10 s and the time its size takes at this rate, else it is cut")
        ->type_name("BYTES")
        ->check(CLI::Range(size_t{1}, size_t{1} << 40));
    CLI::Option* token = app.add_option("--token", options.token,
                   "the IPC identity token every component must present (default: VS_IPC_TOKEN, else each "
                   "component's own); seen by every user in the process list, so --token-file is to be preferred")
        ->type_name("TOKEN");
    std::string tokenFile;
    app.add_option("--token-file", tokenFile, "a file whose first line is the IPC identity token")
        ->type_name("FILE")
        ->excludes(token);
    app.add_option("--grace", options.graceMs,
                   "wait for the components to end after \"clientDisconnected\" before SIGTERM, in ms")
        ->type_name("MS")
        ->check(CLI::Range(0, 3600000));
    app.add_option("--logs", options.logsFile,
                   "a JSON file loaded into the log store at start, as the body of POST /host/logs")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    if (runtimeDir.empty()) {
        std::cerr << "--runtime-dir: a folder is needed." << std::endl;
        return 2;
    }
    if (!tokenFile.empty() && !readToken(tokenFile, options.token)) {
        std::cerr << "--token-file: no token can be read from [" << tokenFile << "] (its first line, at most "
                  << kMaxTokenBytes << " bytes, not empty)." << std::endl;
        return 2;
    }
    // Every component presents the token inside its identity: one it cannot carry would have each
    // of them refused while the host runs on with nothing connected.
    const char* configured = std::getenv("VS_IPC_TOKEN");
    const std::string source = !tokenFile.empty() ? "--token-file" : !options.token.empty() ? "--token" : "VS_IPC_TOKEN";
    const std::string effective = options.token.empty() && configured != nullptr ? configured : options.token;
    const std::string problem = effective.empty() ? "" : ipcbridge::IdentityTokenProblem(effective);
    if (!problem.empty()) {
        std::cerr << source << ": " << problem << "." << std::endl;
        options.token.clear();
        return 2;
    }
    options.runtimeDir = absolutePath(runtimeDir);
    if (!options.userDataRoot.empty()) {
        options.userDataRoot = absolutePath(options.userDataRoot);
    }
    if (!options.logsFile.empty()) {
        options.logsFile = absolutePath(options.logsFile);
    }
    for (std::string& program : options.programs) {
        program = programPath(program);
    }
    return -1;
}

}  // namespace frameworkhost
