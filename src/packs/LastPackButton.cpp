#include "packs/LastPackButton.h"

#include "appcore/AppSignals.h"
#include "packs/PackBox.h"
#include "palette/PackInfo.h"
#include "persistence/DBSingleton.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace vz {

using platform::Prefs;

void LastPackButton::start() {
    so::PackBox* box = packBox;
    // No pack to start or continue with: no card that names none.
    if (!box || box->packInfos.empty()) {
        node().setActive(false);
        return;
    }
    const std::string name =
        Prefs::hasKey(LAST_PACK_KEY) ? Prefs::getString(LAST_PACK_KEY) : box->packInfos.front()->packName;
    so::PackInfo* p = box->findByPackName(name);
    // A stored pack that left the catalogue: show the first one instead.
    setPack(p ? p : box->packInfos.front().get());
    showCaption();
}

void LastPackButton::update() {
    if (storeAsked_) return;
    DBSingleton* db = DBSingleton::I;
    if (!db || !db->initialized) return;
    // Set before the query, so it runs a single time whatever its result.
    storeAsked_ = true;
    // Opening a pack stores its composition, so a stored one means a pack was opened before.
    if (db->getIntByQuery("SELECT COUNT(1) FROM Composition", {}) > 0) opened_ = true;
    showCaption();
}

void LastPackButton::showCaption() {
    if (captionLabel) captionLabel->text = opened_ ? CONTINUE_CAPTION : START_CAPTION;
}

void LastPackButton::packOpened() {
    opened_ = true;
    showCaption();
}

void LastPackButton::onEnable() {
    if (myButton)
        whileEnabled(myButton->onClick.connect([this] {
            if (lastPack) platform::Signals::get<SelectPack>().dispatch(lastPack);
        }));
}

void LastPackButton::setPack(so::PackInfo* pack) {
    lastPack = pack;
    if (!pack) return;
    if (coverImage) coverImage->image = pack->coverSprite;
    if (packNameLabel) packNameLabel->text = pack->title;
    // Showing the pack that is already stored costs no write.
    if (!Prefs::hasKey(LAST_PACK_KEY) || Prefs::getString(LAST_PACK_KEY) != pack->packName) {
        Prefs::setString(LAST_PACK_KEY, pack->packName);
        Prefs::save();
    }
}

}  // namespace vz
