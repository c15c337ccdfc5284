#pragma once
// The editor fixture drawn by the headless software renderer at 1080 x 1920, with the shipped
// fonts: frames rendered, saved as PNGs beside the build and read back pixel by pixel.
#include <filesystem>
#include <memory>
#include <string>

#include "EditorFixture.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/services/Engine.h"
#include "support/BuildDirs.h"

namespace editortest {

struct SnapshotFixture : EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        const std::string fonts = std::string(VZ_BINARY_DIR) + "/assets/fonts/";
        const std::string font = std::filesystem::exists(fonts + "Inter-Regular.otf")
                                     ? fonts + "Inter-Regular.otf"
                                     : fonts + "DejaVuSans.ttf";
        Renderer::setFontFiles(font, font);
        EngineConfig cfg;
        cfg.headless = true;
        cfg.width = 1080;
        cfg.height = 1920;
        ASSERT_TRUE(Engine::instance().init(cfg));
    }
    void TearDown() override {
        // Images made for the renderer go with the scene, before the renderer goes.
        Scene::clear();
        Engine::instance().shutdown();
        EditorFixture::TearDown();
    }
    // Draws the current frame, saves it as NAME.png beside the build and reads it back.
    static std::shared_ptr<Image> snapshot(const std::string& name) {
        Renderer* r = Engine::instance().renderer();
        if (!r) return nullptr;
        RenderSystem::render(*r);
        const std::string path = std::string(VZ_BINARY_DIR) + "/" + name + ".png";
        if (!Engine::instance().savePng(path)) return nullptr;
        return Image::load(path);
    }
    static Color pixel(const Image& img, Vec2 p) {
        const auto* px =
            &img.pixels()[(static_cast<size_t>(p.y) * img.width() + static_cast<size_t>(p.x)) * 4];
        return Color::rgba8(px[0], px[1], px[2], px[3]);
    }
    static bool near(Color a, Color b, float tol = 0.03f) {
        return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
    }
};

}  // namespace editortest
