#pragma once
// Runs the real `vesmira` binary of this build, as a user's shell would.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vz::test {

struct CommandRun {
    int code = -1;
    std::string out, err;
};

// Runs the binary with `args`; stdout and stderr apart (stderr through a file in `scratch`).
inline CommandRun runBinary(const std::string& args, const std::filesystem::path& scratch) {
    const std::string errFile = (scratch / "stderr.txt").string();
    const std::string cmd = std::string(VZ_BINARY_DIR) + "/vesmira " + args + " 2>" + errFile;
    CommandRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) r.out += buf;
    const int st = p ? pclose(p) : -1;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

inline std::string quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

}  // namespace vz::test
