#pragma once
// The process's peak resident memory from construction on, relative to the resident size then
// (Linux: VmHWM is reset through /proc/self/clear_refs). For tests that bound what hostile input
// may make the app allocate.
#include <cstring>
#include <fstream>
#include <string>

namespace vz::test {

class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        base_ = statusMiB("VmRSS:");
    }
    double growthMiB() const { return statusMiB("VmHWM:") - base_; }
    // False in sanitizer builds, whose shadow memory multiplies what any allocation costs:
    // bounds are checked in the plain build only.
    static constexpr bool meaningful() {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }
    // True when the growth is under `mib`, or when the figure means nothing here.
    bool under(double mib) const { return !meaningful() || growthMiB() < mib; }

    // A "Name:   123 kB" line of /proc/self/status, in MiB; -1 when absent.
    static double statusMiB(const char* name) {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(name, 0) == 0) return std::stod(line.substr(std::strlen(name) + 1)) / 1024.0;
        }
        return -1;
    }

private:
    double base_ = 0;
};

}  // namespace vz::test
