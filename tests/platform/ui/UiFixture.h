#pragma once
// The widgets' frame on a 1080 x 1920 offscreen screen (one canvas unit = one pixel): input handed
// to the text focus and the input layer as the app hands it, the scene's passes, tweens, routines
// and a drawing, in the engine's order; helpers drive fingers frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoad.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/TextInputFocus.h"
#include "support/BuildDirs.h"

namespace vz::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace platform;
        Scene::clear();
        Input::reset();
        Input::settings() = InputSettings{};
        Time::reset();
        const std::string fonts = std::string(VZ_BINARY_DIR) + "/assets/fonts/";
        std::string regular = fonts + "Inter-Regular.otf";
        if (!std::filesystem::exists(regular)) regular = fonts + "DejaVuSans.ttf";
        if (!std::filesystem::exists(regular)) regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        Renderer::setFontFiles(regular, regular);
        screen = std::make_unique<OffscreenRenderer>();
        ASSERT_TRUE(screen->open(1080, 1920));
        Renderer::setCurrent(screen->renderer());
        RenderSystem::fitCanvas(1080, 1920);
        TextInputFocus::setBackend(nullptr);
        canvas = Node::createUI("Canvas", nullptr);
        canvas->rect = RectTransform::stretch();
    }
    void TearDown() override {
        using namespace platform;
        TextInputFocus::blur();
        Scene::clear();
        RoutineScheduler::main().clear();
        Tweens::clear();
        Input::reset();
        Renderer::setCurrent(nullptr);
        screen.reset();
        Time::reset();
    }

    void frames(int n = 1) {
        using namespace platform;
        for (int i = 0; i < n; ++i) {
            Time::beginFrame(1.0f / 60.0f);
            std::vector<InputEvent> events;
            events.swap(pending);
            for (const InputEvent& e : events)
                if (!TextInputFocus::feed(e)) Input::feed(e);
            Input::update();
            SceneLoad::tickAll();
            Scene::updatePass();
            Tweens::update();
            RoutineScheduler::main().tick();
            Scene::lateUpdatePass();
            Scene::flushDestroyed();
            RenderSystem::render(*screen->renderer());
            screen->renderer()->endFrame();
        }
    }
    // Input as the OS would deliver it, handed over in the next frame.
    void inject(const platform::InputEvent& e) { pending.push_back(e); }
    platform::Renderer& renderer() { return *screen->renderer(); }
    // Canvas point (y up, as UI rectangles are) -> screen pixel (y down).
    static platform::Vec2 px(platform::Vec2 canvas) { return {canvas.x, 1920 - canvas.y}; }
    void down(platform::Vec2 c, int f = 0) {
        inject({platform::InputEvent::Type::FingerDown, f, px(c), {}});
        frames();
    }
    void move(platform::Vec2 c, int f = 0) {
        inject({platform::InputEvent::Type::FingerMove, f, px(c), {}});
        frames();
    }
    void up(platform::Vec2 c, int f = 0) {
        inject({platform::InputEvent::Type::FingerUp, f, px(c), {}});
        frames();
    }
    void tap(platform::Vec2 c) {
        down(c);
        up(c);
    }
    // Down at `from`, `steps` moves (one per frame) to `to`, up there.
    void drag(platform::Vec2 from, platform::Vec2 to, int steps = 10, bool lift = true) {
        down(from);
        for (int k = 1; k <= steps; ++k) move(from + (to - from) * (static_cast<float>(k) / steps));
        if (lift) up(to);
    }
    void text(const std::string& t) {
        inject({platform::InputEvent::Type::Text, 0, {}, t});
        frames();
    }
    void key(const std::string& k) {
        inject({platform::InputEvent::Type::Key, 0, {}, k});
        frames();
    }
    // A wheel turn of `notches` (x right, y away from the user) with the pointer at `c`.
    void wheel(platform::Vec2 c, platform::Vec2 notches) {
        platform::InputEvent e{platform::InputEvent::Type::Wheel, 0, px(c), {}};
        e.wheel = notches;
        inject(e);
        frames();
    }
    // A UI node with a solid image (takes touches) at a canvas rectangle (x, y from bottom-left).
    platform::Node* box(platform::Node* parent, const std::string& name, platform::Rect r) {
        using namespace platform;
        Node* n = Node::createUI(name, parent);
        n->rect = RectTransform::at({0, 0}, {r.x, r.y}, {r.w, r.h});
        n->rect.pivot = {0, 0};
        n->addComponent<UIImage>();
        return n;
    }

    platform::Node* canvas = nullptr;
    std::unique_ptr<platform::OffscreenRenderer> screen;
    std::vector<platform::InputEvent> pending;
};

}  // namespace vz::test
