#include "appcore/MasterLimiter.h"

#include "platform/audio/AudioEngine.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Engine.h"

namespace vz {

bool MasterLimiter::isOn() { return platform::Prefs::getInt(ENABLED_KEY, 1) != 0; }

void MasterLimiter::setOn(bool on) {
    platform::Prefs::setInt(ENABLED_KEY, on ? 1 : 0);
    platform::Prefs::save();
    applyForThisRun(on);
}

void MasterLimiter::apply() { applyForThisRun(isOn()); }

void MasterLimiter::applyForThisRun(bool on) { platform::Engine::instance().audio().mixer().setLimiter(on); }

}  // namespace vz
