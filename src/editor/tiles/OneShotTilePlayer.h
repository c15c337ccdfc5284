#pragma once
// The one-shot preview as a tile sees it: play a placed tile's loop once, or stop it when that
// loop is the one playing. The one-shot preview player implements it; the editor screen holds
// it as `oneShotPlayingIndicator`.
namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;

class OneShotTilePlayer {
public:
    virtual ~OneShotTilePlayer() = default;
    virtual void Play(AudioPatternTilePresenter05f* presenter) = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
