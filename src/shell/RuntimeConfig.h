#pragma once
#include <string>

namespace vz::so {

// Runtime settings of the shipped configuration. The analytics key is a secret of sorts:
// it is read by the analytics service only and never logged.
struct RuntimeConfig {
    std::string analyticsKey;
};

}  // namespace vz::so
