#include "platform/content/PackContentLoader.h"

#include <map>

#include "platform/content/PackContentDescriptor.h"
#include "platform/content/Sha256.h"
#include "platform/core/Log.h"

namespace vz::platform {
namespace {

// PNG signature and IHDR width/height (big-endian, bytes 16..23).
bool pngSize(const std::vector<uint8_t>& b, uint32_t& w, uint32_t& h) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin())) return false;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    auto be32 = [&](size_t at) {
        return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
    };
    w = be32(16);
    h = be32(20);
    return true;
}

std::shared_ptr<Image> decodeTile(const std::string& path, const std::vector<uint8_t>& bytes,
                                  std::string& error) {
    uint32_t w = 0, h = 0;
    if (!pngSize(bytes, w, h)) {
        error = path + " is not a PNG image";
        return nullptr;
    }
    const uint32_t maxSide = PackContentLoader::kMaxImageSide;
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) {
        error = path + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, outside 1.." +
                std::to_string(maxSide);
        return nullptr;
    }
    auto image = Image::decode(bytes.data(), bytes.size());
    if (!image) error = path + " does not decode as an image";
    return image;
}

}  // namespace

bool PackContentLoader::readVerified(const ContentManifest::File& file, std::vector<uint8_t>& bytes,
                                     std::string& error) const {
    if (!cache_.readObject(file.sha256, file.size, bytes)) {
        error = file.path + " is not in the cache";
        return false;
    }
    if (Sha256::hex(bytes) != file.sha256) {
        cache_.removeObject(file.sha256);
        error = "cached " + file.path + " is damaged (hash mismatch); removed, it will be downloaded again";
        return false;
    }
    return true;
}

std::shared_ptr<PackContentData> PackContentLoader::load(const ContentManifest& manifest,
                                                         const std::atomic<bool>& cancel, std::string& error,
                                                         const std::function<void(float)>& onProgress) const {
    for (const auto& f : manifest.files()) {
        if (cancel.load(std::memory_order_acquire)) {
            error = "cancelled";
            return nullptr;
        }
        if (!cache_.hasObject(f.sha256, f.size)) {
            error = f.path + " is not downloaded";
            return nullptr;
        }
    }
    const ContentManifest::File* descFile = manifest.find("pack.json");
    if (descFile->size > kMaxDescriptorBytes) {
        error = "pack.json is larger than " + std::to_string(kMaxDescriptorBytes) + " bytes";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!readVerified(*descFile, bytes, error)) return nullptr;
    std::string parseError;
    auto desc = PackContentDescriptor::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), parseError);
    if (!desc) {
        error = "pack.json is malformed: " + parseError;
        return nullptr;
    }
    if (std::string mismatch = desc->mismatchWith(manifest); !mismatch.empty()) {
        error = "pack.json does not match its manifest: " + mismatch;
        return nullptr;
    }

    size_t total = 0;
    for (const auto& g : desc->groups) total += g.audioClips.size() + g.sprites.size();
    size_t doneCount = 0;
    auto step = [&] {
        ++doneCount;
        if (onProgress && total > 0) onProgress(static_cast<float>(doneCount) / static_cast<float>(total));
    };

    auto data = std::make_shared<PackContentData>();
    data->assetName = desc->assetName;
    data->tempo = desc->tempo;
    data->barLength = desc->barLength;
    data->barSamples = desc->barSamples;
    data->tutorialMarks = desc->tutorialMarks;
    // Each distinct file is read, verified and decoded once; false and `error` on a failure.
    auto collect = [&](const std::vector<std::string>& paths, auto& decoded, auto& out, auto decode) {
        for (const std::string& path : paths) {
            if (cancel.load(std::memory_order_acquire)) {
                error = "cancelled";
                return false;
            }
            auto& item = decoded[path];
            if (!item) {
                if (!readVerified(*manifest.find(path), bytes, error)) return false;
                item = decode(path);
                if (!item) return false;
            }
            out.push_back(item);
            step();
        }
        return true;
    };
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::map<std::string, std::shared_ptr<Image>> images;
    for (const auto& g : desc->groups) {
        PackContentData::Group out;
        out.assetName = g.assetName;
        out.groupName = g.groupName;
        out.mark = g.mark;
        out.color = g.color;
        const bool ok = collect(g.audioClips, clips, out.audioClips,
                                [&](const std::string& path) -> std::shared_ptr<const AudioClip> {
                                    auto clip = AudioClip::loadFromMemory(bytes, path);
                                    if (!clip || clip->frames().count() == 0) {
                                        error = path + " does not decode as audio";
                                        return nullptr;
                                    }
                                    return clip;
                                }) &&
                        collect(g.sprites, images, out.sprites,
                                [&](const std::string& path) { return decodeTile(path, bytes, error); });
        if (!ok) return nullptr;
        data->groups.push_back(std::move(out));
    }
    return data;
}

}  // namespace vz::platform
