/*
 * Checks the UTF-8 helpers directly, then drives a text field through the headless engine. Each
 * fixture helper injects one event and runs a frame (a tap does this twice), so an expectation
 * that follows sees the event already handled. The input sink offers every event to TextInputFocus
 * first and passes it to Input only when it is refused there. Typed text therefore reaches the
 * field only after a tap has focused it.
 */
#include "UiFixture.h"
#include "platform/render/UIText.h"
#include "platform/ui/TextInputField.h"
#include "platform/ui/TextInputFocus.h"
#include "platform/ui/Utf8.h"

using namespace vz::platform;

namespace vz::test {
namespace {

TEST(Utf8Test, SanitizeKeepsValidTextAndDropsWhatCannotBeShown) {
    // The a\x80 literal is split before the b because a hex escape swallows every hex digit that
    // follows, and b is one.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"h\xC3\xA9llo \xF0\x9F\x8E\xB5", "h\xC3\xA9llo \xF0\x9F\x8E\xB5"},  // é and a 4-byte emoji
        {"a\xC3", "a"},                                                      // cut sequence
        {"a\x80"
         "b",
         "ab"},                              // stray continuation
        {"\xC0\xAF", ""},                    // overlong '/'
        {"\xED\xA0\x80x", "x"},              // a surrogate
        {"\xF4\x90\x80\x80", ""},            // past U+10FFFF
        {"tab\there\nnl\x7F", "tabherenl"},  // controls
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8::sanitize(c.in), c.out) << c.in;
}

TEST(Utf8Test, BoundariesStepOverWholeCodePoints) {
    // Byte offsets: a at 0, é at 1 to 2, the emoji at 3 to 6, z at 7, and the size is 8.
    const std::string s = "a\xC3\xA9\xF0\x9F\x8E\xB5z";  // a é 🎵 z
    EXPECT_EQ(Utf8::length(s), 4u);
    EXPECT_EQ(Utf8::nextBoundary(s, 0), 1u);
    EXPECT_EQ(Utf8::nextBoundary(s, 1), 3u);
    EXPECT_EQ(Utf8::nextBoundary(s, 3), 7u);
    EXPECT_EQ(Utf8::prevBoundary(s, 7), 3u);
    EXPECT_EQ(Utf8::prevBoundary(s, 3), 1u);
    // Both ends clamp: stepping back from 0 stays at 0, and stepping on from the end stays at the
    // end.
    EXPECT_EQ(Utf8::prevBoundary(s, 0), 0u);
    EXPECT_EQ(Utf8::nextBoundary(s, s.size()), s.size());
    // Three code points take 1 + 2 + 4 = 7 bytes. Asking for more than there are gives the whole
    // size.
    EXPECT_EQ(Utf8::bytesOfFirst(s, 3), 7u);
    EXPECT_EQ(Utf8::bytesOfFirst(s, 99), s.size());
}

class TextInputTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The field covers x 100 to 900 and y 800 to 920, so the taps at (500, 860) hit its
        // centre.
        Node* n = box(canvas, "Field", {100, 800, 800, 120});
        Node* t = Node::createUI("Text", n);
        t->rect = RectTransform::stretch(24, 0, 24, 0);
        Node* p = Node::createUI("Placeholder", n);
        Node* c = box(n, "Caret", {0, 0, 4, 50});
        field = n->addComponent<TextInputField>();
        field->textComponent = t->addComponent<UIText>();
        field->textComponent->align = TextAlign::Left;
        field->placeholder = p;
        field->caret = c;
        other = box(canvas, "Elsewhere", {100, 200, 300, 100});
        frames();
    }
    TextInputField* field = nullptr;
    Node* other = nullptr;
};

TEST_F(TextInputTest, TapFocusesTypingInsertsAtTheCaretAndBackspaceRemovesWholeCodePoints) {
    EXPECT_FALSE(field->isFocused());
    text("ignored");  // nothing focused: the text goes nowhere
    EXPECT_EQ(field->text(), "");
    tap({500, 860});
    ASSERT_TRUE(field->isFocused());
    // Focus alone hides the placeholder, even though the text is still empty.
    EXPECT_FALSE(field->placeholder->activeSelf());
    std::vector<std::string> changes;
    field->onValueChanged.add([&](const std::string& s) { changes.push_back(s); });

    text("Caf\xC3\xA9");       // committed IME text arrives whole
    text("\xF0\x9F\x8E\xB5");  // 🎵
    EXPECT_EQ(field->text(), "Caf\xC3\xA9\xF0\x9F\x8E\xB5");
    key("Backspace");
    EXPECT_EQ(field->text(), "Caf\xC3\xA9");
    key("Backspace");
    EXPECT_EQ(field->text(), "Caf");
    // Two steps left from the end of "Caf" put the caret at byte 1, between C and a.
    key("Left");
    key("Left");
    text("\xC3\xA9");
    EXPECT_EQ(field->text(),
              "C\xC3\xA9"
              "af");
    // The caret index counts bytes: 1 for C plus 2 for é, where code points would give 2.
    EXPECT_EQ(field->caretIndex(), 3u);
    key("Delete");
    EXPECT_EQ(field->text(),
              "C\xC3\xA9"
              "f");
    key("Home");
    key("Backspace");  // nothing before the caret
    EXPECT_EQ(field->text(),
              "C\xC3\xA9"
              "f");
    key("End");
    text("\xFF\xFE!");  // junk bytes are dropped, the rest kept
    EXPECT_EQ(field->text(),
              "C\xC3\xA9"
              "f!");
    // Four insertions, two effective Backspaces and one Delete make seven. Caret moves and the
    // Backspace at the start change nothing and are not reported.
    EXPECT_EQ(changes.size(), 7u);
}

TEST_F(TextInputTest, LimitCountsCodePointsAndReturnSubmits) {
    field->characterLimit = 4;
    field->setText("ab");
    tap({500, 860});
    text("\xC3\xA9\xC3\xA9\xC3\xA9");  // room for two more
    EXPECT_EQ(field->text(), "ab\xC3\xA9\xC3\xA9");
    std::string submitted, ended;
    field->onSubmit.add([&](const std::string& s) { submitted = s; });
    field->onEndEdit.add([&](const std::string& s) { ended = s; });
    // Return does three things at once: it submits, ends the edit and gives up the focus.
    key("Return");
    EXPECT_EQ(submitted, field->text());
    EXPECT_EQ(ended, field->text());
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(TextInputFocus::focused(), nullptr);
}

TEST_F(TextInputTest, EscapeRestoresTheTextAndATapElsewhereEndsEditing) {
    field->setText("keep");
    tap({500, 860});
    text(" me not");
    // Escape goes back to the text held when this focus began, not just one step.
    key("Escape");
    EXPECT_EQ(field->text(), "keep");
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(field->placeholder->activeSelf() == false);  // there is text

    tap({500, 860});
    text("!");
    // This point lies inside the "Elsewhere" box. Losing the focus this way keeps the edit, unlike
    // Escape.
    tap({200, 250});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "keep!");
    field->setText("");
    EXPECT_TRUE(field->placeholder->activeSelf());
}

TEST_F(TextInputTest, CaretBlinksOnlyWhileFocusedAndFollowsTheText) {
    frames(3);
    EXPECT_FALSE(field->caret->activeSelf());
    tap({500, 860});
    frames(1);
    EXPECT_TRUE(field->caret->activeSelf());
    const float x0 = field->caret->rect.anchoredPosition.x;
    text("wide text");
    EXPECT_GT(field->caret->rect.anchoredPosition.x, x0 + 50);
    bool sawOff = false;
    // Stops at the first frame with the caret hidden. Only a blink within 70 frames is required,
    // not an exact period.
    for (int i = 0; i < 70 && !sawOff; ++i) {
        frames();
        sawOff = !field->caret->activeSelf();
    }
    EXPECT_TRUE(sawOff);
    // A very long text keeps the caret inside the field.
    text(std::string(200, 'W'));
    EXPECT_LE(field->caret->rect.anchoredPosition.x, 800);
    // The text component holds just part of the long text, while the field still returns all of
    // it.
    EXPECT_LT(field->textComponent->text.size(), field->text().size());
}

}  // namespace
}  // namespace vz::test
