/*
 * Maps the groupName result column onto a Group record by name.
 */
#include "persistence/Group.h"

namespace vz::orm {

const std::vector<DbColumn<Group>>& Group::columns() {
    static const std::vector<DbColumn<Group>> c{column<&Group::groupName>("groupName")};
    return c;
}

}  // namespace vz::orm
