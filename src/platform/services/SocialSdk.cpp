/*
 * Three file-level variables hold all the state, so it is shared across the program and lasts
 * until resetForTests clears it.
 */
#include "platform/services/SocialSdk.h"

#include "platform/core/Log.h"

namespace vz::platform {
namespace {
bool g_initialized = false;
int g_activations = 0;
std::function<void(bool)> g_visibility;
}  // namespace

bool SocialSdk::isInitialized() { return g_initialized; }

void SocialSdk::initialize(std::function<void()> onInitialized,
                           std::function<void(bool shown)> onVisibility) {
    // The handler is stored and the flag raised before onInitialized runs, so code inside that
    // callback already sees isInitialized() as true and can receive visibility changes.
    g_visibility = std::move(onVisibility);
    g_initialized = true;
    if (onInitialized) onInitialized();
}

void SocialSdk::activateApp() {
    ++g_activations;
    Log::info("social: app activation");
}

int SocialSdk::activations() { return g_activations; }

void SocialSdk::notifyVisibility(bool shown) {
    if (g_visibility) g_visibility(shown);
}

void SocialSdk::resetForTests() {
    g_initialized = false;
    g_activations = 0;
    g_visibility = nullptr;
}

}  // namespace vz::platform
