#include "platform/services/Probe.h"

namespace vz::platform {
namespace {
Probe::Handler& handler() {
    static Probe::Handler h;
    return h;
}
}  // namespace

void Probe::setHandler(Handler h) { handler() = std::move(h); }

std::string Probe::ask(const std::string& question) {
    return handler() ? handler()(question) : std::string("error: no probe");
}

}  // namespace vz::platform
