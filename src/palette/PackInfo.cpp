#include "palette/PackInfo.h"

#include <numeric>

namespace vz::so {

int PackInfo::patternsCount() {
    if (_patternsCount == 0) _patternsCount = std::accumulate(patternsCountInGroup.begin(), patternsCountInGroup.end(), 0);
    return _patternsCount;
}

}  // namespace vz::so
