#pragma once
// The part of a pack descriptor the database needs: the pack's identity and how many patterns
// each of its groups holds, which fixes the pack's Pattern rows. The palette's PackInfo is one;
// persistence takes packs as this so it never depends on the palette. Main thread only.
#include <numeric>
#include <string>
#include <vector>

namespace vz::so {

struct PackPatternRows {
    std::string packName;                   // the pack's identity (catalogue key, database packName)
    std::vector<std::string> groupNames;    // asset names of the groups, in content order
    std::vector<int> patternsCountInGroup;  // entry i: number of patterns of groupNames[i]
    int _patternsCount = 0;

    // Sum of patternsCountInGroup, cached in _patternsCount once it is non-zero.
    int patternsCount() {
        if (_patternsCount == 0)
            _patternsCount = std::accumulate(patternsCountInGroup.begin(), patternsCountInGroup.end(), 0);
        return _patternsCount;
    }
};

}  // namespace vz::so
