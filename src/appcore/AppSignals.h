#pragma once
// The app's signals over the typed hub (platform/signals): fetched by class, e.g.
// Signals::get<vz::SelectPack>().dispatch(&packInfo).
#include "platform/signals/Signal.h"

namespace orlenti::Vesmira::comp {
class PackInfoWidget;
}
namespace vz::so {
class PackInfo;
}

namespace vz {

// The chosen pack: a catalogue card or the last-pack button.
struct SelectPack : platform::Signal<so::PackInfo*> {};
// The editor screen accepted a pack.
struct OnPackSelect : platform::Signal<> {};
struct RefreshPackSelectorSignal : platform::Signal<> {};
struct PackSelectorInteractiveOn : platform::Signal<> {};
struct StopAllPreviewPlaying : platform::Signal<> {};
// A card asks for its pack's preview (or to stop it).
struct PlayPreviewForPIW : platform::Signal<orlenti::Vesmira::comp::PackInfoWidget*> {};
// Percent 0..100 of a long step.
struct BusyProgress : platform::Signal<float> {};
// A pattern was dropped on the grid and stored.
struct DropPattern : platform::Signal<> {};

}  // namespace vz
