#include "platform/render/DrawList.h"

#include "platform/render/Image.h"

namespace vz::platform {

bool DrawList::Command::operator==(const Command& o) const {
    return op == o.op && rect == o.rect && color == o.color && f0 == o.f0 && f1 == o.f1 && a == o.a &&
           b == o.b && imageId == o.imageId && borders == o.borders && align == o.align && bold == o.bold &&
           text == o.text;
}

void DrawList::replay(Renderer& r) const {
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Clear:
                r.clear(c.color);
                break;
            case Op::FillRect:
                r.fillRect(c.rect, c.color);
                break;
            case Op::FillRounded:
                r.fillRoundedRect(c.rect, c.f0, c.color);
                break;
            case Op::Line:
                r.line(c.a, c.b, c.f0, c.color);
                break;
            case Op::RoundedImage:
                r.drawRoundedImage(*c.image, c.rect, c.f0, c.color);
                break;
            case Op::Image:
                r.drawImage(*c.image, c.rect, c.color, c.f0, c.borders, c.f1);
                break;
            case Op::Text:
                r.drawText(c.text, c.rect, c.f0, c.color, c.align, c.bold);
                break;
            case Op::PushClip:
                r.pushClip(c.rect);
                break;
            case Op::PopClip:
                r.popClip();
                break;
        }
    }
}

}  // namespace vz::platform
