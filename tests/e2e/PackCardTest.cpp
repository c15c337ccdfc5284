// A catalogue card on the real app against the content server: the pack's tempo and key printed
// under its title in readable text, the download size while the pack is not downloaded (gone once
// it is, and after a restart), what a coming-soon card says when tapped, and a catalogue built
// before those facts still showing what it has.
#include <functional>

#include "ScreensFixture.h"
#include "packs/DownloadPackDialog.h"
#include "packs/LastPackButton.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "scenes/Theme.h"

namespace vz::test {

namespace {

using vz::DownloadPackDialog;

// The shown texts of a card with what the last frame drew of them, in canvas units.
struct ShownText {
    std::string name, text;
    Rect drawn;
    float size;  // the laid-out font size, canvas units
};

std::vector<ShownText> shownTexts(Node& root) {
    std::vector<ShownText> out;
    Renderer& r = *Renderer::current();
    const float scale =
        RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    std::function<void(Node&)> walk = [&](Node& n) {
        if (!n.activeInHierarchy()) return;
        if (auto* t = n.getComponent<UIText>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
            auto* l = dynamic_cast<Label*>(t);
            out.push_back(
                {n.name(), t->text, t->drawnTextRect(r), l ? l->laidOutSizePx() / scale : t->fontSize});
        }
        for (size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
    };
    walk(root);
    return out;
}

const ShownText* find(const std::vector<ShownText>& texts, const std::string& name) {
    for (const auto& t : texts)
        if (t.name == name) return &t;
    return nullptr;
}

std::string str(const Rect& r) {
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h));
}

// The texts of a card lie inside it, apart, at 11 sp or more.
void expectReadable(PackInfoWidget& card) {
    const Rect box = card.node().worldRect();
    const auto texts = shownTexts(card.node());
    for (size_t i = 0; i < texts.size(); ++i) {
        const ShownText& t = texts[i];
        EXPECT_GT(t.drawn.w, 0) << t.name;
        EXPECT_GE(t.size, scenes::Theme::minTextSize - 0.5f) << t.name << " \"" << t.text << "\"";
        EXPECT_TRUE(t.drawn.xMin() >= box.xMin() - 1 && t.drawn.xMax() <= box.xMax() + 1 &&
                    t.drawn.yMin() >= box.yMin() - 1 && t.drawn.yMax() <= box.yMax() + 1)
            << t.name << " \"" << t.text << "\" at " << str(t.drawn) << " leaves the card " << str(box);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(t.drawn.overlaps(texts[j].drawn)) << t.name << " overlaps " << texts[j].name;
    }
}

class PackCardTest : public ScreensTest {
protected:
    PackInfoWidget* cardOf(const std::string& packName) {
        for (int j = 0; j < 4; ++j)
            if (PackInfoWidget* c = card(j); c && c->packName() == packName) return c;
        return nullptr;
    }
    static int indexOf(PackInfoWidget* c) {
        for (int j = 0; j < 4; ++j)
            if (card(j) == c) return j;
        return -1;
    }
    static bool badgeShown(PackInfoWidget& c) {
        return c.downloadBadge && c.downloadBadge->activeInHierarchy();
    }
};

// The tutorial's pack came down at the first start, the other is not downloaded: its card says how
// much opening it downloads, what the download then takes with its manifest, and stops saying it
// once the pack is in, also after a restart (from the cache, without the server).
TEST_F(PackCardTest, FactsUnderTheTitleAndTheDownloadSizeUntilDownloaded) {
    const std::string tutorialPack = editor().packChoice().lastPackButton->lastPack->packName;
    const std::string other = tutorialPack == "neon_trap" ? "sunny_pop" : "neon_trap";
    PackInfoWidget* opened = cardOf(tutorialPack);
    PackInfoWidget* fresh = cardOf(other);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(app->until([&] { return fresh->packInfo()->downloaded.has_value(); }, 600));
    app->frames(2);

    for (PackInfoWidget* c : {opened, fresh}) {
        const so::PackInfo& info = *c->packInfo();
        SCOPED_TRACE(info.packName);
        ASSERT_GT(info.tempo, 0);
        ASSERT_FALSE(info.key.empty());
        const auto texts = shownTexts(c->node());
        const ShownText* facts = find(texts, "Facts");
        const ShownText* title = find(texts, "Title");
        ASSERT_NE(facts, nullptr);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(facts->text, std::to_string(info.tempo) + " BPM \u00b7 " + info.key);
        EXPECT_LE(facts->drawn.yMax(), title->drawn.yMin());  // under the title (y is up)
        EXPECT_NE(find(texts, "GenreText"), nullptr);
        expectReadable(*c);
    }
    EXPECT_FALSE(badgeShown(*opened));
    ASSERT_TRUE(badgeShown(*fresh));
    const so::PackInfo& info = *fresh->packInfo();
    EXPECT_EQ(fresh->downloadSizeLabel->text, DownloadPackDialog::sizeText(info.downloadBytes));
    EXPECT_NE(fresh->downloadSizeLabel->text, "");
    expectReadable(*fresh);  // the size's text too

    const size_t from = Log::lineCount();
    ASSERT_TRUE(openEditor(indexOf(fresh)));
    int64_t downloaded = -1;
    for (const std::string& l : Log::linesSince(from))
        if (auto at = l.find("pack " + other + ": downloading "); at != std::string::npos)
            downloaded = std::stoll(l.substr(at + other.size() + 19));
    const char* content = std::getenv("VZ_CONTENT_SMALL");
    const auto manifest = fs::file_size(fs::path(content) / "remote" / "packs" / other / "manifest.json");
    // Never more than the card said; less only by files another pack brought already (the
    // cache keeps one copy of each content).
    const int64_t took = downloaded + static_cast<int64_t>(manifest);
    EXPECT_LE(took, info.downloadBytes);
    EXPECT_GE(took, info.downloadBytes * 95 / 100);
    ASSERT_TRUE(backToCatalogue());
    app->frames(2);
    EXPECT_FALSE(badgeShown(*cardOf(other)));

    // A restart with the server gone: the cache alone says both are in.
    const std::string data = (tmp->path / "data").string();
    app.reset();
    AppContentCatalogue::reset();
    server.stop();
    app = std::make_unique<AppHarness>(data, server.url("remote/"), (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    ASSERT_TRUE(app->until([&] {
        auto* e = comp::TrackListEditorMB::I;
        PackInfoWidget* c = cardOf(other);
        return e && e->packChoice().isChoosingPack() && !BusyLocker::isBusy() &&
               App::I->packSelector->isReady() && c && c->packInfo()->downloaded.has_value();
    }));
    app->frames(2);
    for (const std::string& name : {tutorialPack, other}) {
        EXPECT_EQ(cardOf(name)->packInfo()->downloaded, true) << name;
        EXPECT_FALSE(badgeShown(*cardOf(name))) << name;
    }
    EXPECT_EQ(AppContentCatalogue::counts().total(), 0);  // nothing was asked of the server
}

// A tap on a coming-soon card says what its data says of when it comes, and opens nothing.
TEST_F(PackCardTest, ATapOnAComingSoonCardSaysWhenItComes) {
    PackInfoWidget* soon = cardOf("zz_soon");
    ASSERT_NE(soon, nullptr);
    ASSERT_FALSE(soon->packInfo()->isAvailable());
    EXPECT_FALSE(badgeShown(*soon));
    const int before = packRequests;
    tap("GenreCell 0/PackInfoCell " + std::to_string(indexOf(soon)) + "/Card");
    EXPECT_EQ(Toast::shown(), "Next month");
    app->frames(30);
    EXPECT_TRUE(editor().packChoice().isChoosingPack());
    EXPECT_EQ(packRequests, before);
    expectReadable(*soon);
}

// A catalogue built before the facts: the genre takes the line under the title, no size is
// claimed, and the packs open as before.
class OldCatalogueCardTest : public PackCardTest {
protected:
    void editCatalogue(const fs::path& packbox) override {
        std::ifstream in(packbox);
        auto box = nlohmann::json::parse(in);
        for (auto& p : box["packs"]) {
            p.erase("tempo");
            p.erase("key");
            p.erase("downloadBytes");
        }
        std::ofstream(packbox) << box.dump(2);
    }
};

TEST_F(OldCatalogueCardTest, ShowsWhatItHas) {
    const std::string tutorialPack = editor().packChoice().lastPackButton->lastPack->packName;
    const std::string other = tutorialPack == "neon_trap" ? "sunny_pop" : "neon_trap";
    PackInfoWidget* c = cardOf(other);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(app->until([&] { return c->packInfo()->downloaded.has_value(); }, 600));
    app->frames(2);
    EXPECT_EQ(c->packInfo()->downloaded, false);
    EXPECT_FALSE(badgeShown(*c));
    const auto texts = shownTexts(c->node());
    const ShownText* facts = find(texts, "Facts");
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->text, c->packInfo()->genre);
    EXPECT_EQ(find(texts, "GenreText"), nullptr);
    expectReadable(*c);
    EXPECT_TRUE(openEditor(indexOf(c)));
}

}  // namespace

}  // namespace vz::test
