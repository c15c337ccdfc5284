#pragma once
// One SQL value: a bound argument or a column of a result row. Null, 64-bit integer, real or
// text, as SQLite stores them.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vz::orm {

class DbValue {
public:
    DbValue() = default;  // null
    DbValue(std::nullptr_t) {}
    DbValue(int v) : v_(static_cast<int64_t>(v)) {}
    DbValue(int64_t v) : v_(v) {}
    DbValue(double v) : v_(v) {}
    DbValue(std::string v) : v_(std::move(v)) {}
    DbValue(const char* v) : v_(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }

    // Conversions follow SQLite's own: null reads as 0 / "", a real truncates to an integer.
    int64_t asInt64() const;
    int asInt() const;
    double asDouble() const;
    std::string asString() const;

    bool operator==(const DbValue&) const = default;

private:
    std::variant<std::monostate, int64_t, double, std::string> v_;
};

using DbArgs = std::vector<DbValue>;
using DbRow = std::vector<DbValue>;

}  // namespace vz::orm
