/*
 * Turns builder calls into times on the SequenceCore: appending uses its cursor, joining its last
 * start, and inserting the given time, with negatives raised to 0. An empty handle or tween
 * changes nothing.
 */
#include "platform/tween/Sequence.h"

#include <utility>

namespace vz::platform {

Sequence& Sequence::append(const Tween& t) {
    if (seq_ && t.core()) seq_->insert(seq_->cursor(), t.core());
    return *this;
}

Sequence& Sequence::join(const Tween& t) {
    if (seq_ && t.core()) seq_->insert(seq_->lastStart(), t.core());
    return *this;
}

Sequence& Sequence::insert(float at, const Tween& t) {
    if (seq_ && t.core()) seq_->insert(at < 0 ? 0 : at, t.core());
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    if (seq_ && seconds > 0) {
        // A gap is not an item: the last start stays, so a join after it still lines up with the
        // item before the gap. The duration grows as well, so that a gap at the end counts.
        seq_->setCursor(seq_->cursor() + seconds);
        if (seq_->duration < seq_->cursor()) seq_->duration = static_cast<float>(seq_->cursor());
    }
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (seq_) seq_->insertCallback(seq_->cursor(), std::move(fn));
    return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> fn) {
    if (seq_) seq_->insertCallback(at < 0 ? 0 : at, std::move(fn));
    return *this;
}

}  // namespace vz::platform
