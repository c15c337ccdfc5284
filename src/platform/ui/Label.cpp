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
}  // namespace

std::string Label::layout(Renderer& r, float widthPx, float heightPx, float sizePx) const {
    auto width = [&](const std::string& s) { return r.measureText(s, sizePx, bold).x; };
    const float lineH = std::max(1.f, r.measureText("Ag", sizePx, bold).y);
    int limit = maxLines;
    if (limit <= 0) limit = std::max(1, static_cast<int>(std::floor(heightPx / lineH + 0.01f)));

    // Cut `s` to fit `room`, with an ellipsis when anything was cut.
    auto fitted = [&](const std::string& s, bool forceEllipsis) {
        if (!forceEllipsis && width(s) <= widthPx) return s;
        if (!ellipsis) {
            size_t end = s.size();
            while (end > 0 && width(s.substr(0, end)) > widthPx) end = Utf8::prevBoundary(s, end);
            return s.substr(0, end);
        }
        size_t end = s.size();
        while (end > 0 && width(s.substr(0, end) + kEllipsis) > widthPx) end = Utf8::prevBoundary(s, end);
        std::string head = s.substr(0, end);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        return head + kEllipsis;
    };

    std::vector<std::string> lines;
    bool cut = false;
    for (const std::string& para : split(text, '\n')) {
        if (!wrap) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        for (const std::string& word : split(para, ' ')) {
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (width(candidate) <= widthPx || (line.empty() && word.empty())) {
                line = candidate;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line = word;
            // A word wider than the box is broken between code points, unless words are kept
            // whole (then `fitted` ends it in an ellipsis).
            while (minFontSize <= 0 && width(line) > widthPx && Utf8::length(line) > 1) {
                size_t end = line.size();
                while (end > 0 && width(line.substr(0, end)) > widthPx) end = Utf8::prevBoundary(line, end);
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
    float widest = 0;
    std::string word;
    for (const std::string& para : split(text, '\n'))
        for (const std::string& w : split(para, ' '))
            if (const float wPx = r.measureText(w, sizePx, bold).x; wPx > widest) {
                widest = wPx;
                word = w;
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
