#pragma once
// Builds the grid world in code: the world camera's editor parts (drag selection, view drag,
// editor hub and persistor, undo and redo), the grid with its start-up, the play position marker, the column
// header container, and the popups "PatternPopup" and "ClearTrackListConfirmationPopup".
// The scene code calls it with its own camera and canvas; tests and benchmarks let it make
// stand-ins (a camera, a canvas, a top bar and a bottom panel).
#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace vz::platform {
class Camera;
class Node;
class Selectable;
class UIPopup;
}  // namespace vz::platform
namespace vz::comp {
class TrackListEditorMB;
}
class ClearTrackListConfirmationPopupMB;

namespace orlenti::Vesmira::comp::TrackList {

class DropHint;
class PatternPopup;
class PatternPopupMarks;
class TLDragCamera;
class TrackList;

struct GridSceneOptions {
    vz::platform::Node* cameraNode = nullptr;  // null: a camera is made
    vz::platform::Node* world = nullptr;       // parent of the grid (null: a root)
    vz::platform::Node* canvas = nullptr;      // UI root (null: one is made)
    vz::platform::Node* popups = nullptr;      // parent of the popups (null: the canvas)
    // The editor's bars; null: stand-ins of these heights (canvas units) are made.
    vz::platform::Node* topRectUI = nullptr;
    vz::platform::Node* topButtonsUI = nullptr;
    vz::platform::Node* bottomRectUI = nullptr;
    float topBarHeight = 220;
    float bottomBarHeight = 620;
    float orthographicSize = 8;
    vz::platform::ImagePtr voiceRowMark;  // the voice row's mark (null: a plain dot)
};

struct GridScene {
    vz::platform::Node* cameraNode = nullptr;
    vz::platform::Camera* camera = nullptr;
    vz::platform::Selectable* cameraSelectable = nullptr;
    TLDragCamera* dragCamera = nullptr;
    vz::comp::TrackListEditorMB* editor = nullptr;
    vz::platform::Node* gridNode = nullptr;
    TrackList* trackList = nullptr;
    vz::platform::Node* indicator = nullptr;
    vz::platform::Node* headers = nullptr;
    vz::platform::Node* canvas = nullptr;
    vz::platform::Node* topRectUI = nullptr;
    vz::platform::Node* topButtonsUI = nullptr;
    vz::platform::Node* bottomRectUI = nullptr;
    vz::platform::UIPopup* patternPopupView = nullptr;
    PatternPopup* patternPopup = nullptr;
    vz::platform::UIPopup* clearPopupView = nullptr;
    ClearTrackListConfirmationPopupMB* clearPopup = nullptr;
    DropHint* dropHint = nullptr;
    PatternPopupMarks* popupMarks = nullptr;
};

class GridSceneBuilder {
public:
    static GridScene build(const GridSceneOptions& options = {});
};

}  // namespace orlenti::Vesmira::comp::TrackList
