/*
 * Converts a stored value to the type a caller wants, testing the variant's alternatives in turn;
 * null matches none and falls through to 0 or empty text.
 */
#include "persistence/DbValue.h"

#include <cstdlib>

namespace vz::orm {

int64_t DbValue::asInt64() const {
    if (auto* i = std::get_if<int64_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) return static_cast<int64_t>(*d);
    // Parsing stops at the first character that is no digit: "12abc" gives 12, "abc" gives 0.
    if (auto* s = std::get_if<std::string>(&v_)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

int DbValue::asInt() const { return static_cast<int>(asInt64()); }

double DbValue::asDouble() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v_)) return std::strtod(s->c_str(), nullptr);
    return 0.0;
}

std::string DbValue::asString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
    // std::to_string writes six decimals, so 0.5 becomes "0.500000".
    if (auto* d = std::get_if<double>(&v_)) return std::to_string(*d);
    return {};
}

}  // namespace vz::orm
