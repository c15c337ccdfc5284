#pragma once
// The edit journal of the compositions, kept in the database beside them: per composition a list
// of steps, each an edit's cell changes and a text naming it ("Moved D 3"). Steps on the undo
// side are done; undone steps wait on the redo side until a new edit clears them. Every call
// runs inside the caller's transaction, the one that carries the edit itself, so that edit and
// journal never disagree, whenever the app is killed.
//
// A voice take's Pattern row and its file stay while a cell or a step refers to it; once neither
// does, the row goes and then the file (dropUnreferencedTakes).
//
// Main thread only, after the database is ready.
#include <optional>
#include <string>
#include <vector>

#include "persistence/CellChange.h"

namespace vz::comp {

class EditJournal {
public:
    // Steps kept on the undo side of one composition; older ones drop off.
    static constexpr int DEPTH = 200;

    static constexpr const char* CREATE_STEP_SQL =
        "\nCREATE TABLE IF NOT EXISTS EditStep(\nID INTEGER PRIMARY KEY ASC,\ncompositionID INTEGER,\nundone "
        "INTEGER,\nlabel VARCHAR,\nFOREIGN KEY (compositionID) REFERENCES Composition(ID) ON DELETE "
        "CASCADE\n);\n";
    static constexpr const char* CREATE_STEP_IDX_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__EditStep_compositionID on EditStep(compositionID);\n";
    static constexpr const char* CREATE_CHANGE_SQL =
        "\nCREATE TABLE IF NOT EXISTS EditChange(\nstepID INTEGER,\nseq INTEGER,\nkind INTEGER,\nrowNumber "
        "INTEGER,\ncolNumber INTEGER,\npatternID INTEGER,\nFOREIGN KEY (stepID) REFERENCES EditStep(ID) ON "
        "DELETE CASCADE\n);\n";
    static constexpr const char* CREATE_CHANGE_IDX1_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__EditChange_stepID on EditChange(stepID);\n";
    static constexpr const char* CREATE_CHANGE_IDX2_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__EditChange_patternID on EditChange(patternID);\n";

    struct Step {
        int ID = 0;
        std::string label;
        std::vector<orm::CellChange> changes;  // in the order the edit made them
    };
    struct Depths {
        int undo = 0;
        int redo = 0;
    };

    // A new step on the undo side: the redo side is cleared and the oldest steps beyond DEPTH drop
    // off. The step ID, or absent when the database refused.
    static std::optional<int> addStep(int compositionID, const std::string& label);
    // Appends changes to a step, after those it has.
    static bool addChanges(int stepID, const std::vector<orm::CellChange>& changes);
    static bool relabel(int stepID, const std::string& label);
    // Replaces a step's one change.
    static bool replaceOnlyChange(int stepID, const orm::CellChange& change);
    // The newest done step, or the oldest undone one; absent when there is none (or on failure).
    static std::optional<Step> lastDone(int compositionID);
    static std::optional<Step> firstUndone(int compositionID);
    // Moves a step to the redo side (true) or back to the undo side.
    static bool setUndone(int stepID, bool undone);
    // Forgets a step altogether (a take given up before it began).
    static bool deleteStep(int stepID);
    static Depths depths(int compositionID);
    // The text of the newest done step; empty when there is none.
    static std::string lastLabel(int compositionID);

    // Voice patterns that no cell and no step refers to lose their rows; their file names are
    // returned, to be deleted once the transaction is committed. Absent when the database refused.
    static std::optional<std::vector<std::string>> dropUnreferencedTakes();
    // Start-up: unreferenced takes lose their rows and files, then files named as recordings of
    // this app that no Pattern row names are deleted. Not while a database moved aside may still
    // name them. Returns the files deleted.
    static int removeUnreferencedTakes();

private:
    static std::optional<Step> stepWhere(const char* sql, int compositionID);
};

}  // namespace vz::comp
