#include "EditorFixture.h"

namespace editortest {
namespace {

using CameraTest = EditorFixture;

TEST_F(CameraTest, LimitsFromTheBarsAndClamps) {
    // 9 units across, 120 pixels per unit, bars of 220 and 620 canvas units.
    EXPECT_FLOAT_EQ(grid->camera.cameraBL.x, 4.5f);
    EXPECT_NEAR(grid->camera.cameraBL.y, 8 - 620.f / 120, 1e-4);
    EXPECT_FLOAT_EQ(grid->camera.cameraBL.z, -10);
    EXPECT_FLOAT_EQ(grid->camera.cameraTR.x, 144.5f);
    EXPECT_NEAR(grid->camera.cameraTR.y, 15 - ((960.f - 220) / 120 - grid->camera.headerDeltaY), 1e-4);
    EXPECT_EQ(grid->camera.cameraTL, (Vec3{grid->camera.cameraBL.x, grid->camera.cameraTR.y, -10}));
    EXPECT_EQ(grid->camera.getCameraClampedPosition({-5, 100, -10}),
              (Vec3{4.5f, grid->camera.cameraTR.y, -10}));
    EXPECT_TRUE(grid->camera.isCameraInBounds({4.45f, 5, 3}));   // 0.05 outside
    EXPECT_FALSE(grid->camera.isCameraInBounds({4.35f, 5, 3}));  // 0.15 outside
    // At its lowest the grid's bottom edge meets the bottom panel.
    setCamY(grid->camera.cameraBL.y);
    EXPECT_NEAR(screenOf({0, 0}).y, 1920 - 620, 0.5f);
}

TEST_F(CameraTest, RubberBandPastTheStartAndSnapBack) {
    s.indicator->setWorldPosition({3, 15, 0});
    grid->playPosition.recalculateTimeFromIndicatorPosition();
    Vec2 p = screenOfCell(3, 10);
    down(0, p);
    frame();
    EXPECT_TRUE(s.cameraSelectable->isSelected());
    const float x0 = camPos().x;
    std::vector<float> camSteps, markerXs;
    for (int i = 0; i < 10; ++i) {
        const float before = camPos().x;
        p.x += 24;  // 0.2 units to the right
        move(0, p);
        frame();
        camSteps.push_back(camPos().x - before);
        markerXs.push_back(markerX());
    }
    // Inside the limits the content follows the finger; outside at 38 percent.
    EXPECT_NEAR(camSteps[0], -0.2f, 1e-4);
    for (int i = 1; i < 10; ++i) EXPECT_NEAR(camSteps[i], -0.2f * 0.38f, 1e-4) << i;
    EXPECT_NEAR(camPos().x, x0 - 0.2f - 9 * 0.076f, 1e-3);
    // The marker is pushed towards column 0 at twice the fingers' movement once the view is out
    // of its limits.
    EXPECT_NEAR(markerXs[0], 3 - 0.4f, 1e-4);
    EXPECT_NEAR(markerXs[1], 3 - 0.8f, 1e-4);
    EXPECT_FLOAT_EQ(markerXs.back(), 0);
    up(0, p);
    frame();
    EXPECT_FALSE(s.cameraSelectable->isSelected());
    EXPECT_FLOAT_EQ(camPos().x, grid->camera.cameraBL.x);  // snapped back
    EXPECT_GE(markerX(), 0);
    EXPECT_FLOAT_EQ(grid->playPosition.indicatorTimePos, 0);
}

TEST_F(CameraTest, MarkerTravelsThreeTimesFasterNearTheStartThenSticksToTheMiddle) {
    Vec2 p = screenOfCell(6, 10);
    down(0, p);
    frame();
    int caughtAt = -1;
    for (int i = 0; i < 16; ++i) {
        const float camBefore = camPos().x, markerBefore = markerX();
        p.x -= 24;  // the content moves left, the view right
        move(0, p);
        frame();
        const float dc = camPos().x - camBefore, dm = markerX() - markerBefore;
        EXPECT_NEAR(dc, 0.2f, 1e-4);
        if (caughtAt < 0 && std::fabs(markerX() - camPos().x) < 1e-5) caughtAt = i;
        if (caughtAt < 0) {
            EXPECT_NEAR(dm, 0.6f, 1e-4) << i;
        } else {
            EXPECT_FLOAT_EQ(markerX(), camPos().x) << i;
        }
    }
    EXPECT_EQ(caughtAt, 11);
    const float expectedTime = markerX() / 149 * grid->playPosition.totalTrackListLengthSeconds;
    EXPECT_NEAR(grid->playPosition.indicatorTimePos, expectedTime, 1e-3);
    up(0, p);
    frame();
    EXPECT_NEAR(markerX(), camPos().x, 1e-5);  // within the limits the release keeps it
}

TEST_F(CameraTest, VerticalMovesAndTouchesStartedOnTheUIDoNotPan) {
    const Vec3 start = camPos();
    Vec2 p = screenOfCell(3, 10);
    down(0, p);
    frame();
    glide(0, p, p + Vec2{0, 300}, 10);
    EXPECT_EQ(camPos(), start);
    up(0, p + Vec2{0, 300});
    frame();
    // On the bottom panel.
    Vec2 q{540, 1800};
    down(1, q);
    frame();
    EXPECT_FALSE(s.cameraSelectable->isSelected());
    glide(1, q, q + Vec2{-400, 0}, 10);
    EXPECT_EQ(camPos(), start);
    up(1, q);
    frame();
}

TEST_F(CameraTest, ASwipeUpOrDownThatDriftsSidewaysNeitherPansNorMovesThePlayPosition) {
    for (const Vec2 drift : {Vec2{40, 420}, Vec2{-60, -380}, Vec2{15, 200}}) {
        SCOPED_TRACE(drift.x);
        const Vec3 start = camPos();
        const float marker = markerX(), time = grid->playPosition.indicatorTimePos;
        const Vec2 p = screenOfCell(3, 10);
        down(0, p);
        frame();
        glide(0, p, p + drift, 10);
        EXPECT_EQ(camPos().x, start.x);
        EXPECT_EQ(markerX(), marker);
        up(0, p + drift);
        frame();
        EXPECT_EQ(markerX(), marker);
        EXPECT_FLOAT_EQ(grid->playPosition.indicatorTimePos, time);
    }
    // A drag that goes sideways first still scrubs, even when it wanders up and down later.
    const Vec2 p = screenOfCell(6, 10);
    down(0, p);
    frame();
    glide(0, p, p + Vec2{-240, 30}, 10);
    glide(0, p + Vec2{-240, 30}, p + Vec2{-250, 200}, 5);
    EXPECT_GT(grid->playPosition.indicatorTimePos, 0);
    up(0, p + Vec2{-250, 200});
    frame();
}

TEST_F(CameraTest, ReleaseClampsTheMarkerToTheRightmostCentreWhilePaused) {
    setCamX(grid->camera.cameraTR.x);
    s.indicator->setWorldPosition({148.5f, 15, 0});
    grid->playPosition.recalculateTimeFromIndicatorPosition();
    grid->transport.fixCameraPositionAndSeek();
    EXPECT_FLOAT_EQ(markerX(), grid->camera.cameraTR.x);
    EXPECT_NEAR(grid->playPosition.indicatorTimePos,
                144.5f / 149 * grid->playPosition.totalTrackListLengthSeconds, 1e-3);
}

}  // namespace
}  // namespace editortest
