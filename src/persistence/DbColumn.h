#pragma once
// One column of a record type: its name and how to move it in and out of the field that holds
// it. A record type lists its columns once, in `static const std::vector<DbColumn<R>>&
// columns()`, built with `column<&R::field>("name")`; query results are mapped onto records by
// column name through that list, so no query has a hand-written mapping.
#include <string>
#include <type_traits>

#include "persistence/DbValue.h"

namespace vz::orm {

template <class R>
struct DbColumn {
    const char* name;
    void (*assign)(R& record, const DbValue& value);
    DbValue (*read)(const R& record);
    bool primaryKey = false;  // the key the delete-record operation matches on
};

template <class M>
struct DbMemberTraits;
template <class R, class F>
struct DbMemberTraits<F R::*> {
    using Record = R;
    using Field = F;
};

// The column `name` held in field `Member` (an int, double or std::string member).
template <auto Member>
DbColumn<typename DbMemberTraits<decltype(Member)>::Record> column(const char* name,
                                                                   bool primaryKey = false) {
    using R = typename DbMemberTraits<decltype(Member)>::Record;
    using F = typename DbMemberTraits<decltype(Member)>::Field;
    static_assert(std::is_same_v<F, int> || std::is_same_v<F, double> || std::is_same_v<F, std::string>,
                  "record fields are int, double or std::string");
    return DbColumn<R>{name,
                       [](R& r, const DbValue& v) {
                           if constexpr (std::is_same_v<F, int>)
                               r.*Member = v.asInt();
                           else if constexpr (std::is_same_v<F, double>)
                               r.*Member = v.asDouble();
                           else
                               r.*Member = v.asString();
                       },
                       [](const R& r) { return DbValue(r.*Member); }, primaryKey};
}

// A type whose rows can be read by column name.
template <class R>
concept DbRecord = requires {
    {R::columns().size()};
    {R::columns().front().name};
};

// A record stored in a table with an integer primary key: it can be deleted by that key.
template <class R>
concept DbKeyedRecord = DbRecord<R> && requires {
    {R::TABLE_NAME};
};

}  // namespace vz::orm
