#pragma once
// Plays an MP3 stream from a URL (http/https) or a local file through an audio output, as it
// arrives: the HTTP body is decoded on the transfer's worker thread into a StreamingClip that
// the output plays. A stream plays once; play() again starts a new transfer. Call update()
// once per frame: it ends the stream's input when the transfer has finished.
// Main thread only.
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"

namespace vz::platform {

class AudioSource;
class StreamingClip;

class StreamingAudioPlayer {
public:
    explicit StreamingAudioPlayer(AudioSource* output = nullptr, HttpOptions options = {});
    ~StreamingAudioPlayer();
    StreamingAudioPlayer(const StreamingAudioPlayer&) = delete;
    StreamingAudioPlayer& operator=(const StreamingAudioPlayer&) = delete;

    void setOutput(AudioSource* output);
    AudioSource* output() const { return output_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }

    // Stops what plays and starts streaming the URL. False (logged) without an output or a URL.
    bool play();
    // Stops the output and abandons the transfer.
    void stop();
    // Sound is coming or still to come: started and neither stopped, drained nor failed.
    bool isPlaying() const;
    // The transfer or the decoding failed (a missing file, not an MP3, no network).
    bool hasFailed() const;
    std::string error() const;

    void update();

private:
    AudioSource* output_ = nullptr;
    HttpClient http_;
    std::string url_;
    std::shared_ptr<StreamingClip> clip_;
    std::unique_ptr<HttpRequest> request_;
    bool inputEnded_ = false;
};

}  // namespace vz::platform
