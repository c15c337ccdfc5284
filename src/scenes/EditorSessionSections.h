#pragma once
// What headless sessions can see of the editor: the dump's `pack`, `palette`, `grid` and
// `transport` sections, and the grid cells that `cell C R` targets name.
namespace vz::scenes {

class EditorSessionSections {
public:
    static void install();
};

}  // namespace vz::scenes
