#include "scenes/AppLauncher.h"

#include <unistd.h>

#include <filesystem>

#include "appcore/Constants.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/input/Input.h"
#include "platform/l10n/Localization.h"
#include "platform/loop/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/services/Engine.h"
#include "platform/ui/TextInputFocus.h"
#include "scenes/DesktopKeys.h"
#include "scenes/LoaderScene.h"
#include "scenes/PageProbe.h"
#include "scenes/Theme.h"

namespace vz::scenes {

using namespace platform;

so::AppConfig& AppLauncher::config() {
    // Created on the first call and shared by reference, so launch() fills the same object that
    // later callers read and may change.
    static so::AppConfig c;
    return c;
}

namespace {
std::string g_packsDir;
}

const std::string& AppLauncher::packsDir() { return g_packsDir; }

bool AppLauncher::launch(const LaunchOptions& opt) {
    Paths::setDataDir(opt.dataDir.empty() ? Paths::defaultDataDir() : opt.dataDir);
    Paths::setAssetsDir(opt.assetsDir.empty() ? Paths::join(Paths::executableDir(), "assets")
                                              : opt.assetsDir);
    // Default: the content build beside the binary (build/content/app).
    g_packsDir = !opt.packsDir.empty() ? opt.packsDir : Paths::join(Paths::executableDir(), "content/app");
    Prefs::open(Paths::join(Paths::dataDir(), "prefs.json"));
    config() = so::AppConfig::load(Paths::join(Paths::assetsDir(), "config.json"));
    if (!opt.contentUrl.empty()) {
        config().remoteUrlPrefix = opt.contentUrl;
        if (config().remoteUrlPrefix.back() != '/') config().remoteUrlPrefix += '/';
    }
    orlenti::Vesmira::Constants::REMOTE_URL_PREFIX = config().remoteUrlPrefix;
    const std::string l10n = Paths::join(Paths::assetsDir(), "l10n");
    const std::string lang = Localization::systemLanguage();
    Localization::load(l10n, std::filesystem::exists(Paths::join(l10n, lang + ".json")) ? lang : "en");
    const std::string fonts = Paths::join(Paths::assetsDir(), "fonts");
    std::string regular = Paths::join(fonts, "Inter-Regular.otf"),
                bold = Paths::join(fonts, "Inter-SemiBold.otf");
    if (!std::filesystem::exists(regular)) regular = Paths::join(fonts, "DejaVuSans.ttf");
    if (!std::filesystem::exists(bold)) bold = Paths::join(fonts, "DejaVuSans-Bold.ttf");
    Renderer::setFontFiles(regular, bold);

    EngineConfig ec;
    ec.headless = opt.headless;
    ec.width = opt.width;
    ec.height = opt.height;
    Engine& engine = Engine::instance();
    if (!engine.init(ec)) return false;
    if (opt.micGiven) {
        engine.installMicrophone(&opt.mic);
    } else if (opt.headless) {
        HeadlessMicSource tone;
        tone.kind = HeadlessMicSource::Kind::Tone;
        engine.installMicrophone(&tone);
    } else {
        engine.installMicrophone(nullptr);
    }
    Time::reset();
    RenderSystem::setBackground(Theme::background);
    engine.setInputSink([](const InputEvent& e) {
        // Fingers and the wheel go to the gesture layer; text and keys to the focused text field,
        // keys it does not take to the app's desktop keys.
        if (e.type == InputEvent::Type::Text || e.type == InputEvent::Type::Key) {
            const bool typing = TextInputFocus::focused() != nullptr;
            if (!TextInputFocus::feed(e) && !typing && e.type == InputEvent::Type::Key)
                DesktopKeys::handle(e.text);
        } else {
            Input::feed(e);
        }
    });
    engine.setInputUpdate([] { Input::update(); });
    Log::info("Vesmira " + std::string(VZ_VERSION_NAME) + " starting; data in " + Paths::dataDir() +
              "; content from " + config().remoteUrlPrefix);
    PageProbe::install();
    LoaderScene::build();
    return true;
}

}  // namespace vz::scenes
