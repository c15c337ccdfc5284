#pragma once

// Where this build's sources and outputs lie. The paths are compiled into one generated source
// of the build folder (BuildDirs.cpp there), so that no other file's object depends on where the
// checkout is: a second clone reuses every other object from the compiler cache.
namespace vz::test {

const char* sourceDir();
const char* binaryDir();

}  // namespace vz::test

#define VZ_SOURCE_DIR ::vz::test::sourceDir()
#define VZ_BINARY_DIR ::vz::test::binaryDir()
