#pragma once
// A headless engine on a 1080 x 1920 screen (one canvas unit = one pixel), with the input layer
// and the text focus wired as the app wires them, and helpers to drive fingers frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/input/Input.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/TextInputFocus.h"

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
        EngineConfig cfg;
        cfg.headless = true;
        cfg.width = 1080;
        cfg.height = 1920;
        ASSERT_TRUE(Engine::instance().init(cfg));
        Engine::instance().setInputSink([](const InputEvent& e) {
            if (!TextInputFocus::feed(e)) Input::feed(e);
        });
        Engine::instance().setInputUpdate([] { Input::update(); });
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
        Engine::instance().shutdown();
        Time::reset();
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) platform::Engine::instance().frame();
    }
    // Canvas point (y up, as UI rectangles are) -> screen pixel (y down).
    static platform::Vec2 px(platform::Vec2 canvas) { return {canvas.x, 1920 - canvas.y}; }
    void down(platform::Vec2 c, int f = 0) {
        platform::Engine::instance().inject({platform::InputEvent::Type::FingerDown, f, px(c), {}});
        frames();
    }
    void move(platform::Vec2 c, int f = 0) {
        platform::Engine::instance().inject({platform::InputEvent::Type::FingerMove, f, px(c), {}});
        frames();
    }
    void up(platform::Vec2 c, int f = 0) {
        platform::Engine::instance().inject({platform::InputEvent::Type::FingerUp, f, px(c), {}});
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
        platform::Engine::instance().inject({platform::InputEvent::Type::Text, 0, {}, t});
        frames();
    }
    void key(const std::string& k) {
        platform::Engine::instance().inject({platform::InputEvent::Type::Key, 0, {}, k});
        frames();
    }
    // A wheel turn of `notches` (x right, y away from the user) with the pointer at `c`.
    void wheel(platform::Vec2 c, platform::Vec2 notches) {
        platform::InputEvent e{platform::InputEvent::Type::Wheel, 0, px(c), {}};
        e.wheel = notches;
        platform::Engine::instance().inject(e);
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
};

}  // namespace vz::test
