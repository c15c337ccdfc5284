#pragma once
// A small grid side for the persistor: tiles are real nodes with a component that carries a
// descriptor, a voice tile loads its recording over a few frames, and drops register with the
// persistor exactly as the editor's drop logic does.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "persistence/CompositionGrid.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/PackPatternRows.h"
#include "persistence/PatternTile.h"
#include "platform/loop/Time.h"
#include "platform/scene/Node.h"

struct TestTile : vz::comp::PatternTile {
    int id = 0;
    std::string group, mark, packName;
    int number = 0;
    vz::platform::Vec3i gridPos{-1, -1, 0};
    bool placed = false;
    bool clipLoaded = false;
    bool reloadStarted = false;
    // Copy of clipLoaded at the moment of the drop, so a test can tell a tile placed after its
    // recording loaded from one placed before.
    bool loadedWhenPlaced = false;
    int64_t placedAtFrame = -1;
    int reloadFrames = 3;

    int patternID() const override { return id; }
    std::string groupName() const override { return group; }
    std::string patternMark() const override { return mark; }
    // Numbers count from zero inside and from one in the text: number 0 gives "1".
    std::string numberInGroupText() const override { return std::to_string(number + 1); }
    vz::platform::Routine reloadAudioClip() override {
        reloadStarted = true;
        co_await vz::platform::WaitFrames{reloadFrames};
        // The file is looked up only after the wait, so it has to exist by then. For a voice tile
        // the group holds the file name; without a path the clip stays unloaded.
        const auto path = vz::comp::CompositionPersistor::voiceFilePath(group);
        clipLoaded = path && std::filesystem::exists(*path);
    }
};

struct TestGrid : vz::comp::CompositionGrid {
    vz::so::PackPatternRows* pack = nullptr;
    vz::comp::CompositionPersistor* cp = nullptr;
    vz::platform::Node* root = nullptr;
    int created = 0;

    explicit TestGrid(vz::comp::CompositionPersistor* persistor) : cp(persistor) {
        root = vz::platform::Node::create("Grid");
        // The persistor reaches the grid through this pointer, so the grid must outlive its use
        // there.
        cp->grid = this;
    }

    TestTile* newTile() {
        ++created;
        return vz::platform::Node::create("tile", root)->addComponent<TestTile>();
    }
    // A tile as the palette hands it over, not yet placed.
    TestTile* packTile(const std::string& group, int number, int patternID) {
        TestTile* t = newTile();
        t->group = group;
        t->number = number;
        t->id = patternID;
        t->mark = group.substr(0, 1);
        t->packName = pack ? pack->packName : "";
        return t;
    }

    vz::so::PackPatternRows* currentPackInfo() override { return pack; }
    vz::comp::PatternTile* createPackPatternTile(const std::string& group, int number,
                                                 int patternID) override {
        for (size_t g = 0; pack && g < pack->groupNames.size(); ++g)
            if (pack->groupNames[g] == group && number >= 0 && number < pack->patternsCountInGroup[g])
                return packTile(group, number, patternID);
        return nullptr;
    }
    vz::comp::PatternTile* createVoicePatternTile(const std::string& fileName, int number,
                                                  int patternID) override {
        TestTile* t = newTile();
        t->group = fileName;
        t->number = number;
        t->id = patternID;
        t->mark = "VOICE";
        t->packName = "VOICE";
        return t;
    }
    void dropPatternLogic(vz::comp::PatternTile* tile, vz::platform::Vec3i pos, bool changeDB) override {
        cp->setPresenterAtGridPos(tile, pos, changeDB);
        auto* t = static_cast<TestTile*>(tile);
        t->gridPos = pos;
        t->placed = true;
        t->loadedWhenPlaced = t->clipLoaded;
        t->placedAtFrame = vz::platform::Time::frameCount();
    }
    void clearNotInGridPresenters() override {
        for (size_t i = 0; i < root->childCount(); ++i) {
            auto* t = root->child(i)->getComponent<TestTile>();
            if (!t || root->child(i)->destroyed()) continue;
            if (cp->getPresenterAtGridPos(t->gridPos) != t) root->child(i)->destroy();
        }
    }

    // Every registered tile as "group/number" (voice: "VOICE:file/number") by (col, row).
    std::map<std::pair<int, int>, std::string> snapshot() const {
        // Empty cells get no entry. The number is the raw zero-based one, so the first pattern of
        // "Drums" reads "Drums/0".
        std::map<std::pair<int, int>, std::string> out;
        for (int x = 0; x < vz::comp::CompositionPersistor::COLS; ++x)
            for (int y = 0; y < vz::comp::CompositionPersistor::ROWS; ++y)
                if (auto* t = static_cast<TestTile*>(cp->getPresenterAtGridXY(x, y)))
                    out[{x, y}] = (t->isVoice() ? "VOICE:" : "") + t->group + "/" + std::to_string(t->number);
        return out;
    }
    // Counts nodes not yet destroyed, whereas `created` never goes down.
    size_t liveTiles() const {
        size_t n = 0;
        for (size_t i = 0; i < root->childCount(); ++i)
            if (!root->child(i)->destroyed()) ++n;
        return n;
    }
};
