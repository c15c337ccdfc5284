#pragma once
// A group name in use in a composition: a result row of Composition::getGroups, no table.
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct Group {
    std::string groupName;

    static const std::vector<DbColumn<Group>>& columns();
};

}  // namespace vz::orm
