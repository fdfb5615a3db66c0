// The room server's command line: a bad one gives one line and exit 2, never a server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// An exitCode of -1 means no exit status was obtained: popen failed, or the command did not exit
// normally. It can't pass for the expected 2.
struct Result {
    int exitCode = -1;
    std::string output;
};

Result RunRooms(const std::string& args) {
    // The binary's path is single-quoted for the shell, but args is not, so the shell splits it
    // into words and '' arrives as an empty argument. Because 2>&1 merges the streams, the line
    // count covers both.
    Result r;
    // timeout: a server started by mistake would otherwise never end.
    FILE* p = ::popen(("timeout 5 '" KEMUDI_ROOMS_BIN "' " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose waits for the command to end. A server that did start is stopped after 5 seconds, and
    // timeout then exits with 124, so the check for 2 fails.
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(RoomsCli, BadCommandLineGivesOneLineAndExitCode2) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--status ''", "--status needs HOST:PORT"},
        {"--status", "--status"},
        {"--status host:99999", "bad address"},
        {"--port 70000", "--port"},
        {"--port -1", "--port"},
        {"--no-such-flag", "--no-such-flag"},
        {"--max-connections 0", "max-connections"},
        {"--max-queued 1000", "max-queued"},
        {"--http 70000", "--http"},
        {"--tick-ms 500", "tick-ms"},
        {"--batch-bytes 70000", "batch-bytes"},
        {"--registry http://10.0.0.9", "registry must be redis://"},
        {"--registry redis://10.0.0.9:6379 --bind 0.0.0.0", "--public-address"},
        {"--registry redis://10.0.0.9:6379 --registry-ttl 0.1", "registry-ttl"},
    };
    for (const auto& c : cases) {
        const Result r = RunRooms(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
            << c.args << ": " << r.output;
    }
}
