#include "scenes/MorePage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "appcore/AnalyticsManager.h"
#include "appcore/MasterLimiter.h"
#include "onboarding/MoreView.h"
#include "onboarding/Tutorial.h"
#include "platform/render/UIClip.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollEdgeFade.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/Art.h"
#include "scenes/EngagementView.h"
#include "scenes/Layout.h"
#include "scenes/SessionDump.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"
#include "shell/App.h"

namespace vz::scenes {

using namespace platform;

namespace {
constexpr float kSide = 60;
constexpr float kSettingsTop = 900;
constexpr float kTutorialTop = 1110;
constexpr float kSoundTop = 1320;
constexpr float kCreditsTop = 1500;
constexpr float kCreditsHeight = 220;
constexpr float kSwitchW = 150, kSwitchH = 84, kKnob = 64;

const char* kAppCredits =
    "Vesmira, made by the Vesmira team.\n"
    "Built with SDL2, SDL2_ttf and SDL2_image (zlib licence), SQLite (public domain), LAME (LGPL), "
    "mpg123 (LGPL), libsndfile (LGPL), libcurl (curl licence), cpp-httplib and nlohmann/json (MIT), "
    "and the Inter and DejaVu typefaces.";

// A switch: the knob at the right end of a coloured track when on, at the left of a dark one
// when off, the state's word beside it.
void setToggleLook(Button* b, UIText* text, bool on) {
    text->text = on ? "On" : "Off";
    if (auto* img = b->node().getComponent<platform::UIImage>())
        img->color = on ? Theme::accent : Theme::panel;
    if (Node* knob = b->node().findChild("Knob")) {
        const float travel = (kSwitchW - kKnob) / 2 - (kSwitchH - kKnob) / 2;
        knob->rect.anchoredPosition.x = on ? travel : -travel;
    }
}
}  // namespace

// A file that is missing, empty or holds only line breaks gives the app's credits alone. Trailing
// line breaks are stripped first, so "A\n\n\n" becomes "A", one blank line and the app's text,
// with no empty paragraph between.
std::string MorePage::creditsText(const std::string& creditsFile) {
    std::string content;
    if (std::ifstream in{creditsFile}) {
        std::stringstream ss;
        ss << in.rdbuf();
        content = ss.str();
    }
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
    return content.empty() ? kAppCredits : content + "\n\n" + kAppCredits;
}

void MorePage::build(Node* page, const std::string& creditsFile) {
    auto* view = page->addComponent<MoreView>();
    view->topCurtainColor = Theme::background;
    view->bottomCurtainColor = Theme::panel;  // the footer's
    // Links to the shipped terms and privacy texts, in the About card.
    if (Node* about = page->find("About")) {
        Node* terms = Widgets::button(about, "TermsLink", "Terms", Theme::panel, 34);
        terms->rect = Layout::topRight(40, 30, 200, 144);
        terms->getComponent<Button>()->onClick.add([] { EngagementView::showLegal("terms"); });
        Node* privacy = Widgets::button(about, "PrivacyLink", "Privacy", Theme::panel, 34);
        privacy->rect = Layout::topRight(260, 30, 200, 144);
        privacy->getComponent<Button>()->onClick.add([] { EngagementView::showLegal("privacy"); });
    }
    Node* settings = Widgets::panel(page, "Settings", Theme::panelLight, 32);
    settings->rect = Layout::topBand(kSettingsTop, 180, kSide, kSide);
    Widgets::text(settings, "Name", Layout::topLeft(48, 30, 620, 60), "Usage statistics",
                  {.size = 44, .color = Theme::text, .bold = true});
    Widgets::text(settings, "Hint", Layout::topLeft(48, 100, 620, 50), "Anonymous events, no personal data",
                  {.size = 34, .color = Theme::textDim});
    Node* toggle = Widgets::panel(settings, "AnalyticsToggle", Theme::accent, kSwitchH / 2);
    toggle->rect = Layout::topRight(48, (180 - kSwitchH) / 2, kSwitchW, kSwitchH);
    Widgets::touchArea(toggle);
    auto* b = toggle->addComponent<Button>();
    Node* knob = Widgets::panel(toggle, "Knob", Theme::text, kKnob / 2);
    knob->rect = Layout::centre(0, 0, kKnob, kKnob);
    knob->getComponent<UIImage>()->raycastTarget = false;
    Label* text = Widgets::text(settings, "State", Layout::topRight(48 + kSwitchW + 20, 60, 100, 60), "",
                                {.size = 36, .color = Theme::textDim, .align = TextAlign::Right});
    setToggleLook(b, text, AnalyticsManager::isEnabled());
    b->onClick.add([b, text] {
        const bool on = !AnalyticsManager::isEnabled();
        AnalyticsManager::setEnabled(on);
        setToggleLook(b, text, on);
    });

    // The tutorial again, from its first step.
    Node* tutorial = Widgets::panel(page, "Tutorial", Theme::panelLight, 32);
    tutorial->rect = Layout::topBand(kTutorialTop, 190, kSide, kSide);
    Widgets::text(tutorial, "Name", Layout::topLeft(48, 36, 560, 60), "Tutorial",
                  {.size = 44, .color = Theme::text, .bold = true});
    Widgets::text(tutorial, "Hint", Layout::topLeft(48, 106, 560, 50), "How to make your first beat",
                  {.size = 34, .color = Theme::textDim});
    Node* again = Widgets::button(tutorial, "TutorialAgainButton", "Show again", Theme::panel, 40);
    again->rect = Layout::topRight(40, 23, 300, 144);
    again->getComponent<Button>()->onClick.add([] {
        if (App::I && App::I->tutorial) App::I->tutorial->replay();
    });

    // The true-peak limiter on the final mix.
    Node* sound = Widgets::panel(page, "Sound", Theme::panelLight, 32);
    sound->rect = Layout::topBand(kSoundTop, 160, kSide, kSide);
    Widgets::text(sound, "Name", Layout::topLeft(48, 24, 560, 60), "Limiter",
                  {.size = 44, .color = Theme::text, .bold = true});
    Widgets::text(sound, "Hint", Layout::topLeft(48, 90, 560, 50), "Keeps loud songs from clipping",
                  {.size = 34, .color = Theme::textDim});
    Node* limiter = Widgets::panel(sound, "LimiterSwitch", Theme::accent, kSwitchH / 2);
    limiter->rect = Layout::topRight(48, (160 - kSwitchH) / 2, kSwitchW, kSwitchH);
    Widgets::touchArea(limiter);
    auto* lb = limiter->addComponent<Button>();
    Node* lknob = Widgets::panel(limiter, "Knob", Theme::text, kKnob / 2);
    lknob->rect = Layout::centre(0, 0, kKnob, kKnob);
    lknob->getComponent<UIImage>()->raycastTarget = false;
    Label* lt = Widgets::text(sound, "State", Layout::topRight(48 + kSwitchW + 20, 50, 100, 60), "",
                              {.size = 36, .color = Theme::textDim, .align = TextAlign::Right});
    setToggleLook(lb, lt, MasterLimiter::isOn());
    lb->onClick.add([lb, lt] {
        const bool on = !MasterLimiter::isOn();
        MasterLimiter::setOn(on);
        setToggleLook(lb, lt, on);
    });

    Node* credits = Widgets::panel(page, "Credits", Theme::panelLight, 32);
    credits->rect = Layout::topBand(kCreditsTop, kCreditsHeight, kSide, kSide);
    Widgets::text(credits, "Title", Layout::topLeft(48, 30, 800, 60), "Credits",
                  {.size = 44, .color = Theme::text, .bold = true});
    Node* area = Node::createUI("Area", credits);
    area->rect = RectTransform::stretch(48, 24, 48, 110);
    area->addComponent<UIClip>();
    Node* content = Node::createUI("Content", area);
    auto* scroll = area->addComponent<ScrollRect>();
    scroll->content = content;
    // One label a paragraph (a very tall label would not be drawn), stacked; each is given
    // room for its text at this width and size, about 50 characters a line.
    const std::string all = creditsText(creditsFile);
    float y = 0;
    size_t start = 0, n = 0;
    while (start < all.size()) {
        size_t end = all.find("\n\n", start);
        if (end == std::string::npos) end = all.size();
        const std::string para = all.substr(start, end - start);
        const float h = 43.0f * (1 + static_cast<float>(para.size()) / 40 +
                                 static_cast<float>(std::count(para.begin(), para.end(), '\n')));
        Widgets::text(content, "Text " + std::to_string(n++), Layout::topLeft(0, y, 864, h), para,
                      {.size = 34, .color = Theme::textDim, .lines = 0});
        y += h + 20;
        start = end + 2;
    }
    const float textHeight = y;
    scroll->setContentSize({864, textHeight});
    // Fades over the area's ends say that the credits scroll (shown while more lies past them).
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    const uint32_t clear = byte(Theme::panelLight.r) << 24 | byte(Theme::panelLight.g) << 16 |
                           byte(Theme::panelLight.b) << 8,
                   card = clear | 0xFFu;
    auto fade = [&](const char* name, float anchorY, float h, uint32_t top, uint32_t bottom) {
        RectTransform r;
        r.anchorMin = {0, anchorY};
        r.anchorMax = {1, anchorY};
        r.pivot = {0.5f, anchorY};
        r.sizeDelta = {-96, h};  // over the area's width
        Node* f = Widgets::image(credits, name, r, Art::gradient(4, 32, top, bottom));
        f->rect.anchoredPosition.y = anchorY == 0 ? 24 : -110;
        f->setActive(false);
        return f;
    };
    auto* edges = area->addComponent<ScrollEdgeFade>();
    edges->startFade = fade("TopFade", 1, 60, card, clear);
    edges->endFade = fade("BottomFade", 0, 90, clear, card);
}

void MorePage::installSections() {
    // The values are read when the section is produced, not when it is registered.
    SessionDump::addSection("analytics", [] {
        nlohmann::json j;
        j["enabled"] = AnalyticsManager::isEnabled();
        j["sent"] = Analytics::sent();
        return j;
    });
}

}  // namespace vz::scenes
