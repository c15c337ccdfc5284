#pragma once
// A pack descriptor: what the catalogue shows and what the database needs before any of the
// pack's audio is loaded. Descriptors live for the whole run.
#include <string>
#include <vector>

namespace vz::so {

class PackInfo {
public:
    std::string packName;  // the pack's identity (catalogue key, database packName)
    bool isNew = false;
    bool isHit = false;
    std::vector<std::string> groupNames;    // asset names of the groups, in content order
    std::vector<int> patternsCountInGroup;  // entry i: number of patterns of groupNames[i]
    std::string title;
    std::string genre;
    bool hasTutorial = false;
    bool availableViaUpdate = false;
    std::string availableSince;

    // Sum of patternsCountInGroup, cached in _patternsCount once it is non-zero.
    int patternsCount();

    int _patternsCount = 0;
};

}  // namespace vz::so
