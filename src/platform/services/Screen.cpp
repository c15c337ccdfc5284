/*
 * Answers screen questions from RenderSystem and SDL, and keeps the awake flag, review count and
 * review prompt as process-wide state. The safe area is always the full screen, with its origin at
 * zero.
 */
#include "platform/services/Screen.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

namespace vz::platform {
namespace {
bool g_awake = false;
int g_reviews = 0;
// A function-local static is built on first use, so a prompt can be set even during static
// initialisation.
std::function<void()>& reviewPrompt() {
    static std::function<void()> f;
    return f;
}
}  // namespace

void Screen::keepAwake() {
    SDL_DisableScreenSaver();
    g_awake = true;
}
bool Screen::keptAwake() { return g_awake; }

Rect Screen::safeArea() {
    return {0, 0, static_cast<float>(RenderSystem::screenWidth()),
            static_cast<float>(RenderSystem::screenHeight())};
}
int Screen::width() { return RenderSystem::screenWidth(); }
int Screen::height() { return RenderSystem::screenHeight(); }

void Screen::requestReview() {
    // Counted and logged whether or not a prompt is set.
    ++g_reviews;
    Log::info("in-app review requested");
    if (reviewPrompt()) reviewPrompt()();
}

void Screen::setReviewPrompt(std::function<void()> show) { reviewPrompt() = std::move(show); }
int Screen::reviewRequests() { return g_reviews; }

}  // namespace vz::platform
