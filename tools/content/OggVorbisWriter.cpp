/*
 * Drives libvorbis and libogg as a chain: samples fill the analysis buffer, blocks come out of it,
 * blocks become packets, packets become pages, and pages go to the file. The three header packets
 * go first, and a call with zero frames closes the stream. One Encoder holds the state these steps
 * share.
 */
#include "content/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>

namespace vz::tools {

namespace {

// Owns the libvorbis and libogg state of one stream.
struct Encoder {
    ogg_stream_state stream{};
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    // Each flag is set once its part is initialised, so the destructor leaves alone what an early
    // return never reached.
    bool infoReady = false, dspReady = false, streamReady = false;
    ~Encoder() {
        if (streamReady) ogg_stream_clear(&stream);
        // Block and dsp are cleared before the info, since the dsp state keeps a pointer to it.
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        if (infoReady) vorbis_info_clear(&info);
    }
};

// libogg keeps a page's header and body in separate memory; they must reach the file in this
// order.
bool writePage(FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) ==
               static_cast<size_t>(page.body_len);
}

}  // namespace

bool OggVorbisWriter::write(const std::filesystem::path& file, const StereoBuffer& audio, double quality,
                            uint32_t serial, std::string& error) {
    Encoder e;
    vorbis_info_init(&e.info);
    e.infoReady = true;
    vorbis_comment_init(&e.comment);
    if (vorbis_encode_init_vbr(&e.info, 2, StereoBuffer::RATE, static_cast<float>(quality)) != 0) {
        error = "vorbis_encode_init_vbr failed";
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "vesmira-content");
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0 || vorbis_block_init(&e.dsp, &e.block) != 0) {
        error = "vorbis_analysis_init failed";
        return false;
    }
    e.dspReady = true;
    // The mask drops the top bit to keep the number non-negative, so 0x80000005 and 5 name the
    // same stream.
    ogg_stream_init(&e.stream, static_cast<int>(serial & 0x7fffffff));
    e.streamReady = true;

    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &headerComment);
    ogg_stream_packetin(&e.stream, &headerCode);
    ogg_page page;
    bool ok = true;
    // The headers end on a page of their own, as the Ogg format requires.
    while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = writePage(out.get(), page);

    const size_t chunk = 4096;
    size_t at = 0;
    bool eos = false;
    while (ok && !eos) {
        // `at` never passes the frame count, so the subtraction cannot wrap. 10000 frames come as
        // 4096, 4096, 1808 and then 0.
        const size_t n = std::min(chunk, audio.frames() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = audio.left(at + i);
                buffer[1][i] = audio.right(at + i);
            }
            vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
            at += n;
        }
        // A chunk need not match a block: libvorbis may return none yet, or several at once.
        while (ok && vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&e.dsp, &packet) != 0) {
                ogg_stream_packetin(&e.stream, &packet);
                // pageout gives a page only when enough data has gathered, so packets can stay
                // behind in the stream for the flush after the loop.
                while (ok && ogg_stream_pageout(&e.stream, &page) != 0) {
                    ok = writePage(out.get(), page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // The zero-frame call has just drained the encoder, so the loop ends even if the last page
        // is still waiting.
        if (n == 0) eos = true;
    }
    while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = writePage(out.get(), page);
    if (!ok || std::fflush(out.get()) != 0) {
        error = "write failed";
        return false;
    }
    return true;
}

}  // namespace vz::tools
