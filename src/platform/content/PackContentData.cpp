#include "platform/content/PackContentData.h"

#include <set>

namespace vz::platform {

namespace {
template <typename Bytes>
int64_t sumOverClips(const std::vector<PackContentData::Group>& groups, Bytes bytesOf) {
    std::set<const AudioClip*> seen;
    int64_t bytes = 0;
    for (const auto& g : groups)
        for (const auto& clip : g.audioClips)
            if (clip && seen.insert(clip.get()).second) bytes += bytesOf(*clip);
    return bytes;
}
}  // namespace

int64_t PackContentData::pcmBytes() const {
    return sumOverClips(groups, [](const AudioClip& c) { return c.pcmBytes(); });
}

int64_t PackContentData::heldBytes() const {
    return sumOverClips(groups, [](const AudioClip& c) { return c.heldBytes(); });
}

}  // namespace vz::platform
