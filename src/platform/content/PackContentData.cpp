/*
 * Sums the PCM bytes of a pack's clips, counting a clip shared by several patterns or groups once,
 * by its address, and skipping null entries.
 */
#include "platform/content/PackContentData.h"

#include <set>

namespace vz::platform {

int64_t PackContentData::pcmBytes() const {
    std::set<const AudioClip*> seen;
    int64_t bytes = 0;
    for (const Group& g : groups) {
        for (const auto& clip : g.audioClips) {
            if (clip && seen.insert(clip.get()).second) {
                bytes += static_cast<int64_t>(clip->samples().size() * sizeof(int16_t));
            }
        }
    }
    return bytes;
}

}  // namespace vz::platform
