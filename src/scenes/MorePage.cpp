/*
 * Fills the More page with links to the legal texts, a usage-statistics switch and a scrolling
 * credits card. The switch keeps no state of its own: it reads and writes AnalyticsManager, which
 * the dump section reads too. For the credits, creditsText joins the content's attributions and
 * the app's with a blank line, and build splits the result at blank lines again to make one label
 * a paragraph.
 */
#include "scenes/MorePage.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "appcore/AnalyticsManager.h"
#include "onboarding/MoreView.h"
#include "platform/render/UIClip.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/EngagementView.h"
#include "scenes/Layout.h"
#include "scenes/SessionDump.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;

namespace {
constexpr float kSide = 60;
// The settings card is 180 high, so it ends at 1080 and leaves a gap of 40 before the credits at
// 1120, which run on to 1680. Changing one of these means checking the others.
constexpr float kSettingsTop = 900;
constexpr float kCreditsTop = 1120;
constexpr float kCreditsHeight = 560;

const char* kAppCredits =
    "Vesmira, made by the Vesmira team.\n"
    "Built with SDL2, SDL2_ttf and SDL2_image (zlib licence), SQLite (public domain), LAME (LGPL), "
    "mpg123 (LGPL), libsndfile (LGPL), libcurl (curl licence), cpp-httplib and nlohmann/json (MIT), "
    "and the Inter and DejaVu typefaces.";

// Changes word and colour together. It is used both for the first state and after a tap, so the
// two cases cannot drift apart.
void setToggleLook(Button* b, UIText* text, bool on) {
    text->text = on ? "On" : "Off";
    if (auto* img = b->node().getComponent<platform::UIImage>())
        img->color = on ? Theme::accent : Theme::panel;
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
        // 260 is the 40 margin plus the 200 width of Terms plus a gap of 20, which puts Privacy to
        // the left of Terms.
        privacy->rect = Layout::topRight(260, 30, 200, 144);
        privacy->getComponent<Button>()->onClick.add([] { EngagementView::showLegal("privacy"); });
    }
    Node* settings = Widgets::panel(page, "Settings", Theme::panelLight, 32);
    settings->rect = Layout::topBand(kSettingsTop, 180, kSide, kSide);
    Widgets::text(settings, "Name", Layout::topLeft(48, 30, 620, 60), "Usage statistics",
                  {.size = 44, .color = Theme::text, .bold = true});
    Widgets::text(settings, "Hint", Layout::topLeft(48, 100, 620, 50), "Anonymous events, no personal data",
                  {.size = 34, .color = Theme::textDim});
    Node* toggle = Widgets::button(settings, "AnalyticsToggle", "", Theme::accent, 40);
    toggle->rect = Layout::topRight(40, 40, 200, 100);
    auto* b = toggle->getComponent<Button>();
    auto* text = toggle->getComponentInChildren<UIText>();
    // The button was made with an empty caption, so this call gives it its first text as well as
    // its colour.
    setToggleLook(b, text, AnalyticsManager::isEnabled());
    b->onClick.add([b, text] {
        // Reads the current state at each tap rather than remembering it, so a change made
        // elsewhere is not undone by a stale value.
        const bool on = !AnalyticsManager::isEnabled();
        AnalyticsManager::setEnabled(on);
        setToggleLook(b, text, on);
    });

    Node* credits = Widgets::panel(page, "Credits", Theme::panelLight, 32);
    credits->rect = Layout::topBand(kCreditsTop, kCreditsHeight, kSide, kSide);
    Widgets::text(credits, "Title", Layout::topLeft(48, 30, 800, 60), "Credits",
                  {.size = 44, .color = Theme::text, .bold = true});
    Node* area = Node::createUI("Area", credits);
    // The 110 at the top clears the title, which ends at 30 + 60 = 90. On a page 1080 wide, the
    // card margins of 60 and these insets of 48 leave 1080 - 120 - 96 = 864, the label width used
    // below.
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
        // Counts one line, plus one for every 40 characters, plus one for each line break. A
        // paragraph of 80 characters with one break gets 43 * (1 + 2 + 1) = 172. Dividing by 40
        // rather than 50 leaves slack for word wrap.
        const float h = 43.0f * (1 + static_cast<float>(para.size()) / 40 +
                                 static_cast<float>(std::count(para.begin(), para.end(), '\n')));
        Widgets::text(content, "Text " + std::to_string(n++), Layout::topLeft(0, y, 864, h), para,
                      {.size = 34, .color = Theme::textDim, .lines = 0});
        y += h + 20;
        // Steps over the two line breaks. After the last paragraph end equals the text size, so
        // start passes it and the loop ends.
        start = end + 2;
    }
    const float textHeight = y;
    // Known only after the loop; the height includes the gap of 20 after the last paragraph.
    scroll->setContentSize({864, textHeight});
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
