// Laying out one label, however long its text: one word or many, breaking words or keeping them
// whole (the group chips), 10 to 20000 characters, in a card-sized box on the headless engine.
// Prints the slowest layout of each text length and the slowest of all.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "platform/ui/Label.h"

using namespace vz::platform;

int main() {
    for (const char* f : {"/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f)) {
            Renderer::setFontFiles(f, f);
            break;
        }
    EngineConfig cfg;
    cfg.headless = true;
    if (!Engine::instance().init(cfg)) return 1;
    Renderer& r = *Engine::instance().renderer();
    Node* n = Node::createUI("L", nullptr);
    auto* l = n->addComponent<Label>();

    l->text = "Warm";  // opens the fonts once
    l->layout(r, 186, 120, 36);
    l->fittingSize(r, 186, 120, 36, 33);
    double worstAll = 0;
    for (size_t length : {10u, 100u, 1000u, 5000u, 20000u}) {
        double worst = 0;
        for (int kind = 0; kind < 4; ++kind) {
            std::string text;
            while (text.size() < length) text += kind % 2 ? "w" : (text.size() % 7 == 6 ? " " : "ä");
            l->minFontSize = kind >= 2 ? 33.f : 0.f;
            l->maxLines = kind >= 2 ? 2 : 0;
            l->text = text;
            for (int rep = 0; rep < 3; ++rep) {
                const auto t0 = std::chrono::steady_clock::now();
                float size = 36;
                if (l->minFontSize > 0) size = l->fittingSize(r, 186, 120, 36, 33);
                const std::string out = l->layout(r, 186, 120, size);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                worst = std::max(worst, ms + (out.empty() ? 1e9 : 0));
            }
        }
        std::printf("bench label_layout_%zu_chars: %.3f ms\n", length, worst);
        worstAll = std::max(worstAll, worst);
    }
    std::printf("bench label_layout_worst: %.3f ms\n", worstAll);
    Scene::clear();
    Engine::instance().shutdown();
    return 0;
}
