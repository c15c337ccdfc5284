#include "platform/net/StreamingAudioPlayer.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/StreamingClip.h"
#include "platform/core/Log.h"

namespace vz::platform {
namespace {
bool isRemote(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
}  // namespace

StreamingAudioPlayer::StreamingAudioPlayer(AudioSource* output, HttpOptions options)
    : output_(output), http_(std::move(options)) {}

StreamingAudioPlayer::~StreamingAudioPlayer() { stop(); }

void StreamingAudioPlayer::setOutput(AudioSource* output) {
    if (output == output_) return;
    // Must run before output_ changes, since stop() uses output_ to silence the old output.
    stop();
    output_ = output;
}

bool StreamingAudioPlayer::play() {
    stop();
    if (!output_ || url_.empty()) {
        Log::warning("nothing to stream: " + std::string(output_ ? "no address" : "no audio output"));
        return false;
    }
    if (isRemote(url_)) {
        clip_ = StreamingClip::create(url_);
        StreamingClip* raw = clip_.get();  // kept alive by clip_ until the transfer has been joined
        request_ = http_.stream(url_, [raw](const char* data, size_t n) {
            return raw->pushEncoded(reinterpret_cast<const uint8_t*>(data), n);
        });
        inputEnded_ = false;
    } else {
        const std::string path = url_.rfind("file://", 0) == 0 ? url_.substr(7) : url_;
        clip_ = StreamingClip::openFile(path);
        inputEnded_ = true;  // its own producer reads the file
    }
    if (!clip_ || !output_->setStream(clip_) || !output_->play()) {
        Log::warning("cannot start the stream " + url_);
        stop();
        return false;
    }
    return true;
}

void StreamingAudioPlayer::stop() {
    // The output is touched only while it still holds this clip, so a stream someone else has
    // since set on it keeps playing.
    if (output_ && clip_ && output_->stream() == clip_) {
        output_->stop();
        output_->clear();
    }
    if (clip_) clip_->cancel();
    request_.reset();  // joins the worker: nothing pushes into the clip after this
    clip_.reset();
    inputEnded_ = false;
}

void StreamingAudioPlayer::update() {
    if (!request_ || inputEnded_ || !request_->isDone()) return;
    // The worker is done: this thread is the stream's producer now.
    if (request_->succeeded())
        clip_->finishInput();
    else if (!clip_->isCancelled()) {
        const std::string& error = request_->response().error;
        const std::string why = error.empty() ? "HTTP " + std::to_string(request_->statusCode()) : error;
        clip_->failInput(why);
        Log::warning("preview stream " + url_ + " failed: " + why);
    }
    inputEnded_ = true;
}

bool StreamingAudioPlayer::isPlaying() const { return output_ && clip_ && output_->isPlaying(); }

bool StreamingAudioPlayer::hasFailed() const {
    // Looks at the request as well as the clip, so a failed transfer shows even before update()
    // has passed it on.
    return (clip_ && clip_->hasFailed()) || (request_ && request_->isDone() && !request_->succeeded());
}

std::string StreamingAudioPlayer::error() const {
    if (clip_ && clip_->hasFailed()) return clip_->error();
    if (request_ && request_->isDone() && !request_->succeeded()) return request_->response().error;
    return {};
}

}  // namespace vz::platform
