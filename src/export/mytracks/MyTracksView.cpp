#include "export/mytracks/MyTracksView.h"

#include <algorithm>

#include "editor/screen/TwoStateButtonMB.h"
#include "editor/transport/TimeIndicator.h"
#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/TrackFiles.h"
#include "export/mytracks/TrackPopupDialog.h"
#include "packs/Accent.h"
#include "persistence/DBSingleton.h"
#include "persistence/Exportition.h"
#include "persistence/StorageNotice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/StreamingClip.h"
#include "platform/core/Log.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/services/Engine.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ScrollRect.h"

namespace vz::wdgt {

using platform::Log;
using platform::NextFrame;
using platform::Signals;

MyTracksView* MyTracksView::I = nullptr;

void MyTracksView::awake() { I = this; }

void MyTracksView::onDestroy() {
    // Cleared only if it still points here, so a view that woke up later is not unregistered by
    // the end of an older one.
    if (I == this) I = nullptr;
}

void MyTracksView::onEnable() {
    whileEnabled(Signals::get<platform::AppSentToBackground>().connect([this] { stopAllPreviews(); }));
    if (setCurtainsColors) setCurtainsColors(topCurtainColor, bottomCurtainColor);
    if (DBSingleton::I && DBSingleton::I->initialized) recreateWidgets();
}

void MyTracksView::onDisable() { stopAllPreviews(); }

void MyTracksView::recreateWidgets() {
    if (!rowTemplate || !contentTransform) return;
    bool created = false;
    for (const orm::Exportition& e : orm::Exportition::getAll()) {
        // Rows are matched to records by file name, so calling this again creates no second row
        // for the same track.
        const bool shown = std::any_of(myTrackWidgets.begin(), myTrackWidgets.end(), [&](MyTrackWidget* w) {
            return w->exportition().fileName == e.fileName;
        });
        if (shown) continue;
        MyTrackWidget* row = rowTemplate(contentTransform);
        if (!row) continue;
        row->node().setName("MyTrack " + std::to_string(e.ID));
        // Newest first: above the first row that is older. Several exports made since the last
        // showing thus keep their order (not only the newest goes on top).
        const auto at = std::find_if(myTrackWidgets.begin(), myTrackWidgets.end(),
                                     [&](MyTrackWidget* w) { return w->exportition().ID < e.ID; });
        // Computed before the insert, which invalidates `at`. With rows of ID 9, 7 and 4, a record
        // of ID 8 stops at the 7, gets index 1 and gives 9, 8, 7, 4 in both the node order and the
        // vector.
        row->node().setSiblingIndex(static_cast<int>(at - myTrackWidgets.begin()));
        myTrackWidgets.insert(at, row);
        // The search for the next record compares against this row's ID, so the record has to be
        // set before the loop goes on.
        row->setExportition(e);
        row->playPreviewAction = [this](MyTrackWidget* w) { playPreview(w); };
        row->deleteAction = [this](MyTrackWidget* w) { remove(w); };
        row->renameAction = [this](MyTrackWidget* w, const std::string& name) { rename(w, name); };
        row->showMenuAction = [this](MyTrackWidget* w) {
            if (trackPopup) trackPopup->showFor(w);
        };
        // The request is used up by the first row created, so one pass highlights one row at most.
        // With no new row it stays pending for the next call.
        if (_shouldShowAccent) {
            _shouldShowAccent = false;
            if (row->accent) row->accent->show();
        }
        created = true;
    }
    // A negative mark means no culling pass has recorded an offset yet. Laying out in that case
    // too gives an empty list its empty state.
    if (created || culledAt_ < 0) layoutRows();
}

// Compares addresses and never reads through the pointer, so it may be asked about a row that is
// already destroyed.
bool MyTracksView::isLive(const MyTrackWidget* mtw) const {
    return mtw && std::find(myTrackWidgets.begin(), myTrackWidgets.end(), mtw) != myTrackWidgets.end();
}

MyTrackWidget* MyTracksView::playingRow() const {
    return previewAS && previewAS->isPlaying() && isLive(playing_) ? playing_ : nullptr;
}

void MyTracksView::playPreview(MyTrackWidget* mtw) {
    if (!isLive(mtw) || !previewAS) return;
    // A tap on the row that is playing stops it. The routine is stopped as well, so the button is
    // turned back here instead of at the routine's end.
    if (previewAS->isPlaying() && playing_ == mtw) {
        mtw->renderPlayButton();
        previewAS->stop();
        previewAS->clear();
        playing_ = nullptr;
        if (progressId_) stopRoutine(progressId_);
        progressId_ = 0;
        return;
    }
    // Must come before the new routine starts: it stops the old routine by `progressId_`, which
    // the next line overwrites.
    stopAllPreviews();
    progressId_ = startRoutine(playRoutine(mtw));
}

void MyTracksView::stopAllPreviews() {
    // The progress of the track that played ends here, so it cannot stop the next one later.
    if (progressId_) stopRoutine(progressId_);
    progressId_ = 0;
    playing_ = nullptr;
    if (previewAS) {
        previewAS->stop();
        previewAS->clear();
    }
    for (MyTrackWidget* w : myTrackWidgets) {
        w->renderPlayButton();
        if (w->accent) w->accent->hide();
    }
    if (progressor) {
        progressor->setValue(0);
        // Dropped so that the bar keeps no pointer to the image of a row that may be deleted next.
        progressor->fill = nullptr;
    }
}

void MyTracksView::play(TrackAudio& audio) {
    if (!previewAS) return;
    previewAS->setStream(audio.freshStream());
    previewAS->play();
}

// Runs on the view and not on the row, so a track keeps playing when its row is scrolled out and
// switched off. It suspends at least once before its end, so `progressId_` is already stored by
// the caller when it is cleared here.
platform::Routine MyTracksView::playRoutine(MyTrackWidget* mtw) {
    // Tries again for a file that was missing when the row started. If it is still missing nothing
    // is played, the loop finds no sound and the button turns back a frame later.
    if (!mtw->audioClip) mtw->loadAudio();
    mtw->renderStopButton();
    if (progressor) {
        progressor->fill = mtw->progressTargetImage;
        progressor->setValue(0);
    }
    playing_ = mtw;
    if (mtw->audioClip) play(*mtw->audioClip);
    const double length = mtw->exportition().clipLength;
    for (;;) {
        // `isLive` comes first because the last test reads through `mtw`, which may have been
        // deleted since the previous frame.
        if (!isLive(mtw) || !previewAS || !previewAS->isPlaying() || !mtw->isPlayingState()) break;
        const double t = previewAS->time();
        if (t > length) break;
        // A record with length 0 would divide by zero, so its bar stays empty. At 30 s of a 120 s
        // track the value is 0.25.
        if (progressor && length > 0) progressor->setValue(static_cast<float>(t / length));
        if (mtw->timeIndicator) mtw->timeIndicator->setTime(t);
        co_await NextFrame{};
    }
    co_await NextFrame{};
    if (previewAS) {
        previewAS->stop();
        previewAS->clear();
    }
    if (progressor) progressor->setValue(0);
    // Checked again, since a frame has passed since the loop ended.
    if (isLive(mtw)) mtw->renderPlayButton();
    playing_ = nullptr;
    progressId_ = 0;
    if (msdStopListening) msdStopListening();
}

void MyTracksView::rename(MyTrackWidget* mtw, const std::string& newDisplayName) {
    if (!isLive(mtw) || newDisplayName == mtw->exportition().displayName) return;
    orm::Exportition e = mtw->exportition();
    e.displayName = newDisplayName;
    if (e.update() != 1) {
        Log::error("my tracks: the new name of " + e.fileName + " could not be stored");
        Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_RENAMED_TITLE,
                                               StorageNotice::NOT_RENAMED_TEXT);
        return;
    }
    mtw->setExportition(e);
}

void MyTracksView::remove(MyTrackWidget* mtw) {
    if (!isLive(mtw)) return;
    stopAllPreviews();
    const orm::Exportition e = mtw->exportition();
    // The record goes with the file or not at all: a record without its file would list a
    // silent track, a file without its record comes back at the next start.
    auto& db = DBSingleton::db();
    const bool own = !db.inTransaction() && db.beginTransaction();
    const bool removed = e.remove() == 1 && TrackFiles::removeFile(e.fileName);
    if (!removed || (own && !db.commit())) {
        if (own && db.inTransaction()) db.rollback();
        Log::error("my tracks: " + e.fileName + " could not be deleted");
        Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_DELETED_TITLE,
                                               StorageNotice::NOT_DELETED_TEXT);
        return;
    }
    std::erase(myTrackWidgets, mtw);
    mtw->node().destroy();
    layoutRows();
}

void MyTracksView::layoutRows() {
    for (size_t i = 0; i < myTrackWidgets.size(); ++i) {
        platform::Node& n = myTrackWidgets[i]->node();
        platform::RectTransform r;
        r.anchorMin = {0, 1};
        r.anchorMax = {1, 1};
        r.pivot = {0.5f, 1};
        r.sizeDelta = {0, rowHeight};
        // Rows hang from the top edge of the content with y pointing up, so row 3 at a height of
        // 200 sits at -600.
        r.anchoredPosition = {0, -static_cast<float>(i) * rowHeight};
        n.rect = r;
    }
    if (scrollRect) {
        const float w = scrollRect->viewportSize().x;
        scrollRect->setContentSize({w, static_cast<float>(myTrackWidgets.size()) * rowHeight});
    }
    if (emptyState) emptyState->setActive(myTrackWidgets.empty());
    // Forces the pass below to run even if the scroll offset is unchanged, because the rows
    // themselves have moved.
    culledAt_ = -1;
    cullRows();
}

void MyTracksView::cullRows() {
    if (!scrollRect) return;
    const float top = scrollRect->scrollOffset().y;
    // Called every frame, so it returns at once while the list is not scrolling.
    if (top == culledAt_) return;
    culledAt_ = top;
    const float bottom = top + scrollRect->viewportSize().y;
    for (size_t i = 0; i < myTrackWidgets.size(); ++i) {
        const float y = static_cast<float>(i) * rowHeight;
        // A row that is partly in view counts as visible. With offset 500, viewport height 900 and
        // rows of 200, rows 2 (400 to 600) to 6 (1200 to 1400) are on; row 7 starts exactly at the
        // bottom, 1400, and is off.
        const bool visible = y + rowHeight > top && y < bottom;
        platform::Node& n = myTrackWidgets[i]->node();
        // Switched only on a change, so a row that stays in view is left alone.
        if (n.activeSelf() != visible) n.setActive(visible);
    }
}

void MyTracksView::lateUpdate() { cullRows(); }

}  // namespace vz::wdgt
