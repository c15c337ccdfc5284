#pragma once
// Starts the social network's app-events facility and reports each app activation; while the
// facility's own screens cover the app, the app's clock stands still. Main thread only.
#include "platform/scene/Component.h"

namespace vz {

class SocialSdkController : public platform::Component {
public:
    static SocialSdkController* I;

    void awake() override;
    void onDestroy() override;

private:
    static void initCallback();
    static void onVisibility(bool shown);
};

}  // namespace vz
