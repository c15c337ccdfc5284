#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "platform/render/UIText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TwoStateButton.h"
#include "platform/ui/Utf8.h"

using namespace vz::platform;

namespace vz::test {
namespace {

class WidgetsTest : public UiFixture {};

TEST_F(WidgetsTest, ButtonClicksOnlyWhenReleasedOverItAndWhileInteractable) {
    // The button covers x 100 to 300 and y 100 to 200, so (150, 150) is on it and (600, 600) is
    // well outside.
    Node* n = box(canvas, "B", {100, 100, 200, 100});
    auto* b = n->addComponent<Button>();
    int clicks = 0, presses = 0, releases = 0;
    b->onClick.add([&] { ++clicks; });
    b->onPress.add([&] { ++presses; });
    b->onRelease.add([&] { ++releases; });

    down({150, 150});
    EXPECT_TRUE(b->isPressed());
    EXPECT_FLOAT_EQ(n->scale.x, b->pressedScale);
    up({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(n->scale.x, 1);

    down({150, 150});  // released away from it: no click
    up({600, 600});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, 2);
    // The release is reported for both presses, including the one lifted elsewhere. Only the click
    // depends on where the finger goes up.
    EXPECT_EQ(releases, 2);

    b->disabledAlpha = 0.5f;
    b->setInteractable(false);
    EXPECT_FLOAT_EQ(n->alpha, 0.5f);
    tap({150, 150});
    // A disabled button ignores a click made from code just as it ignores a tap.
    b->click();
    EXPECT_EQ(clicks, 1);
    b->setInteractable(true);
    EXPECT_FLOAT_EQ(n->alpha, 1);
    b->click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, CancelledPressNeverClicks) {
    Node* n = box(canvas, "B", {100, 100, 200, 100});
    auto* b = n->addComponent<Button>();
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    down({150, 150});
    // The cancel has to come between down and up, while finger 0, the helpers' default, still
    // exists to be looked up and dereferenced. The later release then finds no press to complete.
    Button::cancelPressesBy(*Input::finger(0));
    EXPECT_FALSE(b->isPressed());
    up({150, 150});
    EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetsTest, ButtonOnlyTopmostElementTakesThePress) {
    // The cover has no button, but box() gives it an image, which is enough to take the touch. The
    // two are siblings, so the touch is not handed on to the button underneath.
    Node* under = box(canvas, "Under", {100, 100, 300, 300});
    auto* b = under->addComponent<Button>();
    box(canvas, "Cover", {100, 100, 300, 300});  // drawn later: on top
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    tap({200, 200});
    EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetsTest, ANestedButtonTakesItsTouchesFromTheButtonAroundIt) {
    Node* card = box(canvas, "Card", {100, 100, 400, 400});
    auto* cardButton = card->addComponent<Button>();
    // The card starts at (100, 100), so this child covers 100 to 200 on both axes of the canvas.
    // That puts (150, 150) on both buttons and (400, 400) on the card alone.
    Node* inner = box(card, "Preview", {0, 0, 100, 100});
    auto* innerButton = inner->addComponent<Button>();
    int cardClicks = 0, innerClicks = 0;
    cardButton->onClick.add([&] { ++cardClicks; });
    innerButton->onClick.add([&] { ++innerClicks; });
    tap({150, 150});  // on the preview button
    EXPECT_EQ(innerClicks, 1);
    EXPECT_EQ(cardClicks, 0);
    tap({400, 400});  // elsewhere on the card
    EXPECT_EQ(cardClicks, 1);
    innerButton->setInteractable(false);  // an inert inner button lets the card have the touch
    // Same point as the first tap, but now the card's count goes from 1 to 2. The touch can pass
    // to the card because it is an ancestor of the node that was hit.
    tap({150, 150});
    EXPECT_EQ(cardClicks, 2);
    EXPECT_EQ(innerClicks, 1);
}

TEST_F(WidgetsTest, ProgressBarClampsAndShowsWholePercent) {
    Node* n = box(canvas, "Bar", {0, 0, 400, 40});
    Node* fillNode = box(n, "Fill", {0, 0, 400, 40});
    auto* bar = n->addComponent<ProgressBar>();
    bar->fill = fillNode->getComponent<UIImage>();
    bar->label = Node::createUI("Pct", n)->addComponent<UIText>();
    // The percentage is cut, not rounded: 0.426 gives 42% and 0.999 gives 99%, so 100% appears
    // only when the bar is full. Values outside 0 to 1 are clamped, and NaN counts as 0.
    struct Case {
        float in, value;
        const char* text;
    } cases[] = {
        {0.426f, 0.426f, "42%"}, {1.7f, 1, "100%"}, {-3, 0, "0%"}, {NAN, 0, "0%"}, {0.999f, 0.999f, "99%"}};
    // One bar serves all rows, so each value must fully replace what the row before it left, in
    // the fill and in the label.
    for (const Case& c : cases) {
        bar->setValue(c.in);
        EXPECT_FLOAT_EQ(bar->value(), c.value) << c.in;
        EXPECT_FLOAT_EQ(bar->fill->fillAmount, c.value) << c.in;
        EXPECT_EQ(bar->label->text, c.text) << c.in;
    }
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndReportsOnlyChanges) {
    Node* n = box(canvas, "Switch", {100, 100, 160, 80});
    Node* knob = box(n, "Knob", {0, 0, 60, 60});
    auto* t = n->addComponent<Toggle>();
    t->knob = knob;
    std::vector<bool> seen;
    t->onValueChanged.add([&](bool v) { seen.push_back(v); });
    // A frame passes before the knob's resting position is read, so that the slide is measured
    // from where the toggle has put it.
    frames();
    const float offX = knob->rect.anchoredPosition.x;
    tap({180, 140});
    EXPECT_TRUE(t->isOn());
    frames(30);  // the knob slides over
    EXPECT_GT(knob->rect.anchoredPosition.x, offX + 50);
    // The test never assigns the track, so the toggle must have filled it in itself.
    EXPECT_EQ(t->track->color, t->onColor);
    t->setIsOn(true);          // no change: not reported
    t->setIsOn(false, false);  // not reported on request
    // The silent call has left the toggle off, so this tap turns it on again. The list therefore
    // holds two trues in a row, with no false between them.
    tap({180, 140});
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(WidgetsTest, TwoStateButtonSwitchesImageOnlyThroughSetOnAndSetOff) {
    Node* n = box(canvas, "Tab", {0, 0, 100, 100});
    // The test sets neither selfButton nor imgButton. The checks below expect both to be filled
    // in, with selfButton being this button on the same node.
    n->addComponent<Button>();
    auto* t = n->addComponent<TwoStateButton>();
    // Two separate images, so that comparing the pointers tells which one is shown.
    t->onSprite = Image::solid(2, 2, 0xFFFFFFFF);
    t->offSprite = Image::solid(2, 2, 0x000000FF);
    t->setOn();
    EXPECT_TRUE(t->state);
    EXPECT_EQ(t->imgButton->image, t->onSprite);
    t->setOff();
    EXPECT_FALSE(t->state);
    EXPECT_EQ(t->imgButton->image, t->offSprite);
    t->state = true;  // the value alone leaves the look
    EXPECT_EQ(t->imgButton->image, t->offSprite);
    EXPECT_EQ(t->selfButton, n->getComponent<Button>());
}

TEST_F(WidgetsTest, LabelWrapsAtSpacesAndEllipsisesWhatDoesNotFit) {
    Node* n = Node::createUI("L", canvas);
    n->rect = RectTransform::at({0, 0}, {0, 0}, {300, 100});
    auto* l = n->addComponent<Label>();
    l->fontSize = 40;
    Renderer& r = renderer();
    l->text = "Deep House Grooves";
    const std::string two = l->layout(r, 300, 110, 40);
    EXPECT_NE(two.find('\n'), std::string::npos);
    EXPECT_EQ(two.find("\xE2\x80\xA6"), std::string::npos) << two;  // fits on two lines

    l->text = "An extremely long pack title that cannot fit in two lines of this box";
    const std::string cut = l->layout(r, 300, 110, 40);
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 1) << cut;
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    std::string line;
    for (char c : cut + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        EXPECT_LE(r.measureText(line, 40).x, 300) << line;
        line.clear();
    }

    l->maxLines = 1;
    l->text = "Grüße aus Köln und überall";  // the ellipsis never splits a code point
    const std::string one = l->layout(r, 200, 200, 40);
    EXPECT_EQ(one.find('\n'), std::string::npos);
    EXPECT_EQ(Utf8::sanitize(one), one);
}

// Words kept whole: a label with a smallest size shrinks until its widest word fits its box and
// never breaks a word; below that size a word ends in an ellipsis instead of going on a line.
TEST_F(WidgetsTest, ALabelKeepingWordsWholeDrawsALongWordSmallerInsteadOfBreakingIt) {
    Renderer& r = renderer();
    const float size = 36, min = 33;
    struct Case {
        const char* text;
        float width;
        float height = 120;
        int lines = 2;
    };
    const Case cases[] = {
        {"Percussion", 186},
        {"Percussion", 176},
        {"808\nBass", 186},
        {"808\nBass", 78},
        {"Hi-Hats", 186},
        {"Vocal\nChops", 120},
        {"Textures", 140},
        {"Marimba", 140},
        {"Drums", 230},
        // Three lines in a chip's height: smaller until they fit it.
        {"Deep\nHouse\nBass", 186, 126, 3},
    };
    auto words = [](const std::string& s) {
        std::vector<std::string> out;
        std::string w;
        for (char c : s + "\n") {
            if (c == '\n' || c == ' ') {
                if (!w.empty()) out.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
        return out;
    };
    for (const Case& c : cases) {
        Node* n = Node::createUI("L", canvas);
        n->rect = RectTransform::at({0, 0}, {0, 0}, {c.width, c.height});
        auto* l = n->addComponent<Label>();
        l->text = c.text;
        l->fontSize = size;
        l->minFontSize = min;
        l->maxLines = c.lines;
        frames();
        const float drawn = l->laidOutSizePx();
        const std::string out = l->laidOutText();
        const float lines = static_cast<float>(std::count(out.begin(), out.end(), '\n') + 1);
        auto tall = [&](float at) { return lines * r.measureText("Ag", at).y; };
        float widest = 0;
        for (const std::string& w : words(c.text)) widest = std::max(widest, r.measureText(w, size).x);
        EXPECT_LE(tall(drawn), c.height) << c.text;
        // Drawn at its size when every word and line fits, else smaller, never below the smallest.
        if (widest <= c.width && tall(size) <= c.height) {
            EXPECT_FLOAT_EQ(drawn, size) << c.text << " in " << c.width;
        } else {
            EXPECT_LT(drawn, size) << c.text << " in " << c.width;
        }
        EXPECT_GE(drawn, min) << c.text << " in " << c.width;
        // Line for line the words of the text: nothing broken inside a word.
        EXPECT_EQ(words(out), words(c.text)) << c.text << " in " << c.width << ": " << out;
        bool tight = tall(drawn + 1) > c.height;  // the lines or some word would not fit one pixel larger
        for (const std::string& w : words(out)) {
            EXPECT_LE(r.measureText(w, drawn).x, c.width) << w << " in " << c.width;
            tight = tight || r.measureText(w, drawn + 1).x > c.width;
        }
        // Shrunk no further than needed.
        if (drawn < size && drawn > min) {
            EXPECT_TRUE(tight) << c.text << " in " << c.width;
        }
        n->destroy();
    }

    // A word too long even at the smallest size: cut with an ellipsis on its own line.
    Node* n = Node::createUI("L", canvas);
    n->rect = RectTransform::at({0, 0}, {0, 0}, {100, 120});
    auto* l = n->addComponent<Label>();
    l->text = "Percussion\nLoops";
    l->fontSize = size;
    l->minFontSize = min;
    l->maxLines = 2;
    frames();
    EXPECT_FLOAT_EQ(l->laidOutSizePx(), min);
    const std::string out = l->laidOutText();
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.substr(0, out.find('\n')).rfind("Perc", 0), 0u) << out;
    EXPECT_NE(out.find("\xE2\x80\xA6\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find('\n') + 1), "Loops") << out;
}

// Text from a server or a database can be of any length: a label lays out what its box can show
// of it, cut with an ellipsis, breaking or keeping words whole, however long the text.
TEST_F(WidgetsTest, ALabelOfThousandsOfCharactersLaysOutWhatItsBoxShows) {
    Renderer& r = renderer();
    std::string oneWord, words, lines;
    while (oneWord.size() < 5000) oneWord += "W\xC3\xA4";
    for (int i = 0; words.size() < 5000; ++i)
        words += (i ? " " : "") + std::string("Perc") + std::to_string(i);
    for (int i = 0; lines.size() < 5000; ++i) lines += "Line " + std::to_string(i) + "\n";
    for (const std::string* text : {&oneWord, &words, &lines}) {
        for (float minSize : {0.f, 33.f}) {
            Node* n = Node::createUI("L", canvas);
            n->rect = RectTransform::at({0, 0}, {0, 0}, {186, 120});
            auto* l = n->addComponent<Label>();
            l->text = *text;
            l->fontSize = 36;
            l->minFontSize = minSize;
            l->maxLines = 2;
            frames();
            const std::string out = l->laidOutText();
            const float size = l->laidOutSizePx();
            ASSERT_LE(std::count(out.begin(), out.end(), '\n'), 1) << out;
            EXPECT_EQ(out.substr(out.size() - 3), "\xE2\x80\xA6") << out;
            EXPECT_GE(size, minSize);
            size_t start = 0;
            while (start <= out.size()) {
                const size_t end = std::min(out.find('\n', start), out.size());
                const std::string line = out.substr(start, end - start);
                EXPECT_LE(r.measureText(line, size).x, 186) << line;
                EXPECT_FALSE(line.empty());
                EXPECT_EQ(Utf8::sanitize(line), line) << "a code point was split";
                start = end + 1;
            }
            n->destroy();
        }
    }
}

}  // namespace
}  // namespace vz::test
