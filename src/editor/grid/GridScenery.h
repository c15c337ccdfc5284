#pragma once
// The parts of the scene the grid works with, all made before it and given when it is made (a
// part left out does not compile). The grid keeps them for its life; they outlive it.
namespace vz::platform {
class Camera;
class Node;
class Selectable;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class TLDragCamera;

struct GridScenery {
    vz::platform::Camera& mainCamera;
    vz::platform::Node& mcTransform;  // the camera's node
    TLDragCamera& tlDragCamera;       // on the camera, with its selection
    vz::platform::Selectable& tlDragCameraSelectable;
    // The editor's bars: the camera limits and the part of the screen where the grid is seen.
    vz::platform::Node& topButtonsUI;
    vz::platform::Node& bottomRectUI;
    vz::platform::Node& topRectUI;
    vz::platform::Node& iTransform;  // the play position marker
    vz::platform::Node& columnHeadersContainer;
};

}  // namespace orlenti::Vesmira::comp::TrackList
