#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/ui/Utf8.h"

namespace vz::platform {
namespace {
const std::string kEllipsis = "\xE2\x80\xA6";  // U+2026

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// The end (a code point boundary) of the longest prefix of `s` that `fits`, 0 when none does.
// Widths grow with the prefix, so a galloping search then a binary one measures about as much
// text as fits the box, however long `s` is.
template <class Fits>
size_t longestFit(const std::string& s, Fits fits) {
    size_t good = 0, bad = std::string::npos;
    for (size_t step = 1; good < s.size(); step *= 2) {
        size_t next = good;
        for (size_t i = 0; i < step && next < s.size(); ++i) next = Utf8::nextBoundary(s, next);
        if (!fits(next)) {
            bad = next;
            break;
        }
        good = next;
    }
    if (bad == std::string::npos) return good;
    std::vector<size_t> ends;
    for (size_t at = Utf8::nextBoundary(s, good); at < bad; at = Utf8::nextBoundary(s, at))
        ends.push_back(at);
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (fits(ends[mid])) {
            good = ends[mid];
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return good;
}

// Texts up to this many bytes are measured whole; longer ones only as far as matters.
constexpr size_t kLongText = 256;

// The width of `s`, or, when `s` is long and wider than `cap`, of a prefix already wider than
// `cap`: what decides a fit costs what the box can show, not the length of the text.
float cappedWidth(Renderer& r, const std::string& s, float sizePx, bool bold, float cap) {
    auto width = [&](size_t end) { return r.measureText(s.substr(0, end), sizePx, bold).x; };
    if (s.size() <= kLongText) return width(s.size());
    const size_t end = longestFit(s, [&](size_t e) { return width(e) <= cap; });
    return width(end == s.size() ? end : Utf8::nextBoundary(s, end));
}
}  // namespace

std::string Label::layout(Renderer& r, float widthPx, float heightPx, float sizePx) const {
    auto width = [&](const std::string& s) { return r.measureText(s, sizePx, bold).x; };
    auto fits = [&](const std::string& s) { return cappedWidth(r, s, sizePx, bold, widthPx) <= widthPx; };
    const float lineH = std::max(1.f, r.measureText("Ag", sizePx, bold).y);
    int limit = maxLines;
    if (limit <= 0) limit = std::max(1, static_cast<int>(std::floor(heightPx / lineH + 0.01f)));

    // Cut `s` to fit `room`, with an ellipsis when anything was cut.
    auto fitted = [&](const std::string& s, bool forceEllipsis) {
        if (!forceEllipsis && fits(s)) return s;
        if (!ellipsis)
            return s.substr(0, longestFit(s, [&](size_t end) { return width(s.substr(0, end)) <= widthPx; }));
        const size_t end =
            longestFit(s, [&](size_t e) { return width(s.substr(0, e) + kEllipsis) <= widthPx; });
        std::string head = s.substr(0, end);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        return head + kEllipsis;
    };

    // Lines past the limit are never drawn: laying out one more tells that the text was cut.
    std::vector<std::string> lines;
    auto full = [&] { return static_cast<int>(lines.size()) > limit; };
    bool cut = false;
    for (const std::string& para : split(text, '\n')) {
        if (full()) break;
        if (!wrap) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        for (const std::string& word : split(para, ' ')) {
            if (full()) break;
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (fits(candidate) || (line.empty() && word.empty())) {
                line = candidate;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line = word;
            // A word wider than the box is broken between code points, unless words are kept
            // whole (then `fitted` ends it in an ellipsis).
            while (minFontSize <= 0 && !full() && Utf8::nextBoundary(line, 0) < line.size()) {
                size_t end = longestFit(line, [&](size_t e) { return width(line.substr(0, e)) <= widthPx; });
                if (end == line.size()) break;
                if (end == 0) end = Utf8::nextBoundary(line, 0);
                lines.push_back(line.substr(0, end));
                line = line.substr(end);
            }
        }
        lines.push_back(line);
    }
    if (static_cast<int>(lines.size()) > limit) {
        lines.resize(static_cast<size_t>(limit));
        cut = true;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        if (i) out += '\n';
        out += fitted(lines[i], last && cut);
    }
    return out;
}

float Label::fittingSize(Renderer& r, float widthPx, float heightPx, float sizePx, float minPx) const {
    // Words past what the box holds at the smallest size are cut whatever the size, so they do
    // not decide it; a word too wide even at the smallest size is measured only that far.
    const float shrink = minPx / std::max(1.f, sizePx), slack = 1.25f;
    const float cap = widthPx / std::max(shrink, 0.01f) * slack + 1;
    const int linesAtMin =
        maxLines > 0 ? maxLines
                     : static_cast<int>(heightPx / std::max(1.f, r.measureText("Ag", minPx, bold).y));
    const float room = static_cast<float>(linesAtMin + 1) * widthPx * slack;
    const float space = r.measureText(" ", sizePx, bold).x;
    float widest = 0, seen = 0;
    int paras = 0;
    std::string word;
    for (const std::string& para : split(text, '\n')) {
        if (++paras > linesAtMin + 1 || seen * shrink > room) break;
        for (const std::string& w : split(para, ' ')) {
            const float wPx = cappedWidth(r, w, sizePx, bold, cap);
            if (wPx > widest) {
                widest = wPx;
                word = w;
            }
            seen += wPx + space;
            if (seen * shrink > room) break;
        }
    }
    float s = sizePx;
    if (widest > widthPx) {
        // Glyph widths grow about linearly with the size; whole pixels, as fonts are opened.
        s = std::floor(sizePx * widthPx / widest);
        while (s > minPx && r.measureText(word, s, bold).x > widthPx) s -= 1;
    }
    // Then as many lines as it takes (up to maxLines) within the box's height.
    auto tooTall = [&](float at) {
        const std::string laid = layout(r, widthPx, heightPx, at);
        const auto lines = static_cast<float>(std::count(laid.begin(), laid.end(), '\n') + 1);
        return lines * r.measureText("Ag", at, bold).y > heightPx;
    };
    while (s > minPx && tooTall(s)) s -= 1;
    return std::max(s, minPx);
}

void Label::draw(Renderer& r, const DrawContext& ctx) {
    Color c = color;
    c.a *= node().worldAlpha();
    const Rect px = ctx.canvasToScreen(node().worldRect());
    const float scale = ctx.canvasScale * node().scale.y;
    const float sizePx = fontSize * scale;
    const std::string key = text + '\x1f' + std::to_string(std::lround(px.w)) + 'x' +
                            std::to_string(std::lround(px.h)) + '@' +
                            std::to_string(std::lround(sizePx * 10));
    if (key != cacheKey_) {
        cacheKey_ = key;
        laidOutSize_ = sizePx;
        if (minFontSize > 0 && wrap)
            laidOutSize_ = fittingSize(r, px.w, px.h, sizePx, std::min(sizePx, minFontSize * scale));
        laidOut_ = layout(r, px.w, px.h, laidOutSize_);
        laidOutHeight_ = r.measureText(laidOut_, laidOutSize_, bold).y;
    }
    Rect box = px;
    if (alignTop) box.h = std::min(box.h, laidOutHeight_);
    noteDrawn(box, laidOutSize_, ctx);
    r.drawText(laidOut_, box, laidOutSize_, c, align, bold);
}

}  // namespace vz::platform
