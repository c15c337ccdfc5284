#include "platform/audio/PcmBlocks.h"

#include <algorithm>
#include <cstring>

namespace vz::platform {
namespace {

// Each group starts with a byte: the predictor's order (0, 1 or 2) in the top two bits, the
// width of its values in the others. Values are zigzagged errors, packed from the low bit up.
inline int32_t predict(int order, int32_t x1, int32_t x2) {
    return order == 0 ? 0 : order == 1 ? x1 : 2 * x1 - x2;
}

inline uint32_t zigzag(int32_t e) { return (static_cast<uint32_t>(e) << 1) ^ static_cast<uint32_t>(e >> 31); }
inline int32_t unzigzag(uint32_t v) { return static_cast<int32_t>(v >> 1) ^ -static_cast<int32_t>(v & 1); }

inline int widthOf(uint32_t v) {
    int w = 0;
    while (v >> w) ++w;
    return w;
}

}  // namespace

PcmBlocks::PcmBlocks(std::span<const int16_t> in, int channels) : PcmBlocks(channels) {
    data_.reserve(in.size() * sizeof(int16_t) / 2);
    append(in);
    finish();
}

PcmBlocks::PcmBlocks(int channels) : channels_(channels) {
    pending_.reserve(static_cast<size_t>(kBlockFrames * channels));
}

void PcmBlocks::append(std::span<const int16_t> in) {
    const size_t blockValues = static_cast<size_t>(kBlockFrames * channels_);
    while (!in.empty()) {
        if (pending_.empty() && in.size() >= blockValues) {
            encodeBlock(in.data(), kBlockFrames);
            in = in.subspan(blockValues);
            continue;
        }
        const size_t take = std::min(blockValues - pending_.size(), in.size());
        pending_.insert(pending_.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
        in = in.subspan(take);
        if (pending_.size() == blockValues) {
            encodeBlock(pending_.data(), kBlockFrames);
            pending_.clear();
        }
    }
}

void PcmBlocks::finish() {
    if (!pending_.empty()) encodeBlock(pending_.data(), static_cast<int64_t>(pending_.size()) / channels_);
    std::vector<int16_t>().swap(pending_);
    // Room for the decoder's eight-byte reads past the last value.
    data_.resize(data_.size() + 8, 0);
    data_.shrink_to_fit();
    blockStart_.shrink_to_fit();
}

void PcmBlocks::encodeBlock(const int16_t* in, int64_t count) {
    blockStart_.push_back(static_cast<uint32_t>(data_.size()));
    frames_ += count;
    uint32_t values[kGroup];
    for (int c = 0; c < channels_; ++c) {
        auto at = [&](int64_t i) { return static_cast<int32_t>(in[i * channels_ + c]); };
        for (int64_t g = 0; g < count; g += kGroup) {
            const int n = static_cast<int>(std::min<int64_t>(kGroup, count - g));
            // The order whose errors need the fewest bits.
            int bestOrder = 0, bestWidth = 99;
            for (int order = 0; order <= 2; ++order) {
                uint32_t all = 0;
                for (int i = 0; i < n; ++i) {
                    const int64_t k = g + i;
                    const int32_t x1 = k >= 1 ? at(k - 1) : 0, x2 = k >= 2 ? at(k - 2) : 0;
                    all |= zigzag(at(k) - predict(order, x1, x2));
                }
                const int w = widthOf(all);
                if (w < bestWidth) {
                    bestWidth = w;
                    bestOrder = order;
                }
            }
            for (int i = 0; i < n; ++i) {
                const int64_t k = g + i;
                const int32_t x1 = k >= 1 ? at(k - 1) : 0, x2 = k >= 2 ? at(k - 2) : 0;
                values[i] = zigzag(at(k) - predict(bestOrder, x1, x2));
            }
            data_.push_back(static_cast<uint8_t>(bestOrder << 6 | bestWidth));
            uint64_t acc = 0;
            int bits = 0;
            for (int i = 0; i < n; ++i) {
                acc |= static_cast<uint64_t>(values[i]) << bits;
                bits += bestWidth;
                while (bits >= 8) {
                    data_.push_back(static_cast<uint8_t>(acc));
                    acc >>= 8;
                    bits -= 8;
                }
            }
            if (bits > 0) data_.push_back(static_cast<uint8_t>(acc));
        }
    }
}

int64_t PcmBlocks::blockFrames(int64_t b) const {
    return std::min<int64_t>(kBlockFrames, frames_ - b * kBlockFrames);
}

namespace {
// One group's values into every `stride`th sample of `o`, predicted with `Order`.
template <int Order>
inline const uint8_t* decodeGroup(const uint8_t* p, int n, int w, int stride, int32_t& x1, int32_t& x2,
                                  int16_t* o) {
    const uint64_t mask = w == 0 ? 0 : (uint64_t{1} << w) - 1;
    int bit = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t word;
        std::memcpy(&word, p + (bit >> 3), sizeof word);
        const uint32_t v = static_cast<uint32_t>((word >> (bit & 7)) & mask);
        bit += w;
        const int32_t x = predict(Order, x1, x2) + unzigzag(v);
        x2 = x1;
        x1 = x;
        o[i * stride] = static_cast<int16_t>(x);
    }
    return p + ((bit + 7) >> 3);
}
}  // namespace

void PcmBlocks::decodeBlock(int64_t b, int64_t upTo, int16_t* out) const {
    const uint8_t* p = data_.data() + blockStart_[static_cast<size_t>(b)];
    const int64_t count = blockFrames(b);
    for (int c = 0; c < channels_; ++c) {
        int32_t x1 = 0, x2 = 0;
        for (int64_t g = 0; g < count; g += kGroup) {
            const int n = static_cast<int>(std::min<int64_t>(kGroup, count - g));
            const int order = *p >> 6, w = *p & 63;
            const size_t size = static_cast<size_t>((n * w + 7) >> 3);
            ++p;
            if (g >= upTo) {
                p += size;  // not wanted: skipped, the next channel's groups follow
                continue;
            }
            int16_t* o = out + g * channels_ + c;
            if (order == 0)
                p = decodeGroup<0>(p, n, w, channels_, x1, x2, o);
            else if (order == 1)
                p = decodeGroup<1>(p, n, w, channels_, x1, x2, o);
            else
                p = decodeGroup<2>(p, n, w, channels_, x1, x2, o);
        }
    }
}

void PcmBlocks::decode(int64_t from, int64_t n, int16_t* out) const {
    int16_t block[kBlockFrames * 2];
    while (n > 0) {
        const int64_t b = from / kBlockFrames, skip = from - b * kBlockFrames;
        const int64_t take = std::min(n, blockFrames(b) - skip);
        if (skip == 0 && take == blockFrames(b)) {
            decodeBlock(b, take, out);
        } else {
            decodeBlock(b, skip + take, block);
            std::memcpy(out, block + skip * channels_,
                        static_cast<size_t>(take * channels_) * sizeof(int16_t));
        }
        out += take * channels_;
        from += take;
        n -= take;
    }
}

}  // namespace vz::platform
