#include "voice/RecordingMeter.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Time.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "voice/Mic.h"
#include "voice/VoicePatternRecorder.h"

namespace vz::comp {

namespace {
constexpr float kFloorDb = -54;
}

std::string RecordingMeter::elapsedText(double seconds) {
    const long s = std::max(0L, static_cast<long>(seconds));
    const long sec = s % 60;
    return std::to_string(s / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

float RecordingMeter::levelOf(const float* samples, size_t count) {
    if (!samples || count == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / static_cast<double>(count));
    if (rms <= 0) return 0;
    const float db = 20 * static_cast<float>(std::log10(rms));
    return std::clamp((db - kFloorDb) / -kFloorDb, 0.f, 1.f);
}

void RecordingMeter::update() {
    auto* rec = VoicePatternRecorder::I;
    const bool recording = rec && rec->state() == VoicePatternRecorder::State::Recording && Mic::I;
    if (panel && panel->activeSelf() != recording) panel->setActive(recording);
    if (!recording) {
        level_ = 0;
        return;
    }
    const auto& chunk = Mic::I->Samples();
    const float now = levelOf(chunk.data(), chunk.size());
    // Quick to rise, slow to fall, as level meters are read.
    const float fall = std::exp(-platform::Time::deltaTime() / 0.3f);
    level_ = now > level_ ? now : std::max(now, level_ * fall);
    if (levelFill) levelFill->fillAmount = level_;
    if (timeText)
        timeText->text =
            elapsedText(static_cast<double>(Mic::I->sampleCount()) * Mic::I->SampleDurationMS() / 1000.0);
}

}  // namespace vz::comp
