#include "voice/VoiceCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "editor/grid/TrackList.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/mic/MicRing.h"
#include "platform/mic/Microphone.h"
#include "platform/render/UIText.h"
#include "platform/signals/Signal.h"
#include "voice/Mic.h"
#include "voice/VoiceAlignment.h"
#include "voice/VoiceNotice.h"
#include "voice/VoicePatternRecorder.h"

namespace vz::comp {

using namespace platform;

namespace {
constexpr int kRate = 44100;
constexpr int kRingSeconds = 8;

// A short bright click: its first sample is its loudest, so its onset is exact.
std::shared_ptr<const AudioClip> makeClick() {
    const int n = kRate / 50;  // 20 ms
    std::vector<int16_t> s(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The cosine starts at its full height, so sample 0 is 0.8 x 32767, about 26213, where a
        // sine would start at zero. The 4 ms decay leaves under 1 percent after 20 ms, so the end
        // does not click again.
        const double v = 0.8 * std::cos(2 * std::numbers::pi * 2000 * t) * std::exp(-t / 0.004);
        s[static_cast<size_t>(i) * 2] = s[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(v * 32767);
    }
    return AudioClip::fromSamples(std::move(s), 2);
}

// Where in `x` (ring samples from `from`) the click begins: the first sample reaching half the
// window's peak, when the peak stands well above the noise before it; none when nothing was heard.
std::optional<int64_t> findOnset(const MicRing& ring, int64_t expected) {
    const int before = kRate / 50;  // noise measured over the 20 ms before the expected onset
    const int64_t from = std::max<int64_t>(0, expected - before);
    const int64_t to = std::min<int64_t>(
        ring.written(), expected + static_cast<int64_t>(VoiceCalibration::SEARCH_SECONDS * kRate));
    // The window must reach past its first 882 samples, and its start must still be in the ring;
    // otherwise the click counts as not heard.
    if (to - from <= before || ring.overrun(from)) return std::nullopt;
    std::vector<float> x(static_cast<size_t>(to - from));
    ring.read(x.data(), static_cast<int>(x.size()), from);
    const int64_t lead = expected - from;
    double noise = 0;
    for (int64_t i = 0; i < lead; ++i)
        noise += static_cast<double>(x[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
    noise = lead > 0 ? std::sqrt(noise / static_cast<double>(lead)) : 0;
    float peak = 0;
    for (size_t i = static_cast<size_t>(lead); i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
    // Both limits apply: with noise at 0.01 the peak must reach 0.08, and in a silent room still
    // 0.02.
    if (peak < 0.02f || peak < 8 * noise) return std::nullopt;
    for (size_t i = static_cast<size_t>(lead); i < x.size(); ++i)
        if (std::fabs(x[i]) >= 0.5f * peak) return from + static_cast<int64_t>(i);
    return std::nullopt;
}
}  // namespace

std::string VoiceCalibration::statusLine() {
    if (!VoiceAlignment::isCalibrated()) return "Not calibrated";
    char buf[64];
    std::snprintf(buf, sizeof buf, "Delay %.0f ms",
                  static_cast<double>(VoiceAlignment::calibratedDelaySamples()) * 1000.0 / kRate);
    return buf;
}

void VoiceCalibration::start() { setStatus(statusLine()); }

void VoiceCalibration::setStatus(const std::string& text) {
    if (statusText) statusText->text = text;
}

bool VoiceCalibration::calibrate() {
    if (running_) return false;
    auto refuse = [](const char* text) {
        Signals::get<VoiceNotice>().dispatch(VoiceNotice::NO_CLICK_TITLE, text);
        return false;
    };
    if (Mic::I && Mic::I->IsRecording()) return refuse("A recording is running.");
    if (VoicePatternRecorder::I && VoicePatternRecorder::I->state() != VoicePatternRecorder::State::Idle)
        return refuse("A recording is running.");
    if (Microphone::devices().empty()) return refuse(VoiceNotice::NO_MIC_CALIBRATION_TEXT);
    if (!clickSource) return refuse("There is no sound output to play the clicks.");
    if (!clickSource->clip()) clickSource->setClip(makeClick());
    // The song would be heard along with the clicks.
    grid_.transport.Pause();
    running_ = true;
    startRoutine(calibrationRoutine());
    return true;
}

Routine VoiceCalibration::calibrationRoutine() {
    setStatus("Listening…");
    const std::string device = Microphone::devices().front();
    // The clicks are searched only after the last one, so the ring has to hold the whole run: 0.3
    // + 6 x 0.4 + 0.5 = 3.2 seconds plus the waits for the stamps.
    std::shared_ptr<MicRing> ring = Microphone::start(device, kRingSeconds, kRate);
    if (!ring) {
        running_ = false;
        setStatus(statusLine());
        Signals::get<VoiceNotice>().dispatch(VoiceNotice::NO_CLICK_TITLE, VoiceNotice::NOT_STARTED_TEXT);
        co_return;
    }
    co_await WaitSeconds{0.3};
    std::vector<int64_t> expected;
    for (int i = 0; i < CLICKS && Microphone::isRecording(device); ++i) {
        clickSource->play();
        // The stamp appears once the mixer has started the click.
        for (int f = 0; f < 30 && !clickSource->playStartedAtOutputFrame(); ++f) co_await NextFrame{};
        // The stored delay is left out, so a repeated calibration measures the whole delay again
        // and not just the remainder.
        if (const auto at = clickSource->playStartedAtOutputFrame())
            if (const auto s = VoiceAlignment::micSampleOfOutputFrame(*at, false)) expected.push_back(*s);
        co_await WaitSeconds{CLICK_INTERVAL_SECONDS};
    }
    // Lets the capture reach the end of the last click's search window before the ring is read.
    co_await WaitSeconds{SEARCH_SECONDS};
    std::vector<double> delays;
    for (int64_t e : expected)
        if (const auto onset = findOnset(*ring, e)) delays.push_back(static_cast<double>(*onset - e));
    Microphone::end(device);
    running_ = false;
    // Set on failure too, while lastDelayMs_ keeps the value of the last success.
    lastHeard_ = static_cast<int>(delays.size());
    // More than half must be heard: 3 of 6 gives 6 <= 6 and is refused, 4 are enough.
    if (delays.size() * 2 <= static_cast<size_t>(CLICKS)) {
        Log::warning("VoiceCalibration: heard " + std::to_string(delays.size()) + " of " +
                     std::to_string(CLICKS) + " clicks; nothing stored");
        setStatus(statusLine());
        Signals::get<VoiceNotice>().dispatch(VoiceNotice::NO_CLICK_TITLE, VoiceNotice::NO_CLICK_TEXT);
        co_return;
    }
    std::sort(delays.begin(), delays.end());
    const size_t m = delays.size() / 2;
    // For 1700, 1760, 1768 and 2500 samples m is 2 and the median (1760 + 1768) / 2 = 1764, or 40
    // ms; the stray 2500 has no pull.
    const double median = delays.size() % 2 ? delays[m] : (delays[m - 1] + delays[m]) / 2;
    lastDelayMs_ = median * 1000.0 / kRate;
    VoiceAlignment::storeCalibratedDelayMs(*lastDelayMs_);
    Log::info("VoiceCalibration: heard " + std::to_string(delays.size()) + " clicks; delay " +
              std::to_string(*lastDelayMs_) + " ms stored");
    setStatus(statusLine());
    Signals::get<VoiceNotice>().dispatch(VoiceNotice::CALIBRATED_TITLE, statusLine());
}

}  // namespace vz::comp
