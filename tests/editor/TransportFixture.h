#pragma once
// The audio grid with the transport's loop switch and play/pause button wired as the editor's
// bottom panel wires them, and helpers that play and watch the transport frame by frame.
#include "AudioGridFixture.h"
#include "appcore/BusyLocker.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/transport/PlayPauseButtonMB.h"
#include "platform/render/UIImage.h"
#include "platform/ui/Button.h"

namespace editortest {

struct TransportFixture : AudioGridFixture {
    vz::comp::TwoStateButtonMB* loop = nullptr;
    vz::comp::PlayPauseButtonMB* pp = nullptr;
    // Output frame at which the last playAndWait's playback began (timeline frame t0 there).
    int64_t playStart = -1;

    void SetUp() override {
        AudioGridFixture::SetUp();
        Node* l = Node::createUI("LoopButton", s.canvas);
        l->addComponent<UIImage>();
        l->addComponent<Button>();
        loop = l->addComponent<vz::comp::TwoStateButtonMB>();
        loop->onSprite = Image::solid(2, 2, 0xFFFFFFFF);
        loop->offSprite = Image::solid(2, 2, 0x000000FF);
        Node* p = Node::createUI("PlayPauseButton", s.canvas);
        p->addComponent<UIImage>();
        p->addComponent<Button>();
        pp = p->addComponent<vz::comp::PlayPauseButtonMB>();
        pp->playSprite = Image::solid(2, 2, 0x00FF00FF);
        pp->pauseSprite = Image::solid(2, 2, 0xFF0000FF);
        p->getComponent<Button>()->onClick.add([this] { grid->transport.PlayOrPauseByButton(); });
        grid->transport.loopButton = loop;
        grid->transport.ppButton = pp;
    }

    bool showsPause() const { return pp->myButton->image()->image == pp->pauseSprite; }
    bool showsPlay() const { return pp->myButton->image()->image == pp->playSprite; }

    // Presses play and steps until the player plays (bounded); returns the frames stepped.
    // With capture on, playStart is the output frame at which the sound began.
    int playAndWait() {
        grid->transport.PlayOrPause(false);
        int frames = 0;
        int64_t before = capturedFrames();
        while (!director->isPlaying() && frames < 100) {
            before = capturedFrames();
            tick();
            ++frames;
        }
        playStart = before;
        return frames;
    }
    // Steps until the player no longer plays (bounded); returns the frames stepped.
    int tickUntilStopped(int limit) {
        int frames = 0;
        while (director->isPlaying() && frames < limit) {
            tick();
            ++frames;
        }
        return frames;
    }
    float x0() const { return grid->playPosition.initialIndicatorPos.x; }
    // Where the marker stands for `bars` bars.
    float xOfBars(double bars) const {
        return x0() +
               static_cast<float>(bars / (grid->trackMaxCol + 1)) * (grid->gridTR_pos.x - grid->gridBL_pos.x);
    }
    Frames bars(int64_t n) const { return grid->playPosition.barFrames() * n; }
};

}  // namespace editortest
