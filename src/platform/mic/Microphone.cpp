/*
 * Forwards microphone calls to one process-wide backend and remembers, through a weak pointer, the
 * ring of the latest capture so that its write position can be asked for later. The backend slot
 * is filled by setBackend(), or on first use with a headless backend whose default source lists no
 * device.
 */
#include "platform/mic/Microphone.h"

#include "platform/mic/headless/HeadlessMicBackend.h"

namespace vz::platform {

namespace {
std::unique_ptr<MicBackend>& installed() {
    static std::unique_ptr<MicBackend> b;
    return b;
}
std::weak_ptr<MicRing>& current() {
    static std::weak_ptr<MicRing> r;
    return r;
}
}  // namespace

void Microphone::setBackend(std::unique_ptr<MicBackend> b) {
    // Captures end while the old backend still exists. The slot is tested directly because
    // backend() would create one merely to stop it.
    if (installed())
        for (const auto& d : installed()->devices()) installed()->end(d);
    current().reset();
    installed() = std::move(b);
}

MicBackend& Microphone::backend() {
    if (!installed()) installed() = std::make_unique<HeadlessMicBackend>(HeadlessMicSource{});
    return *installed();
}

std::vector<std::string> Microphone::devices() { return backend().devices(); }

std::shared_ptr<MicRing> Microphone::start(const std::string& device, int seconds, int frequency) {
    auto ring = backend().start(device, seconds, frequency);
    current() = ring;
    return ring;
}

void Microphone::end(const std::string& device) { backend().end(device); }

bool Microphone::isRecording(const std::string& device) { return backend().isRecording(device); }

int Microphone::getPosition(const std::string& device) {
    // The weak pointer keeps no ring alive: after the last owner lets go, lock() gives null and
    // the position is 0.
    auto ring = current().lock();
    return ring && isRecording(device) ? ring->position() : 0;
}

bool Microphone::hasUserAuthorizedPermission() { return backend().hasRecordPermission(); }
void Microphone::requestUserPermission() { backend().requestRecordPermission(); }
bool Microphone::isHeadsetConnected() { return backend().isHeadsetConnected(); }

}  // namespace vz::platform
