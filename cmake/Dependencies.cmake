# Every external library of the app, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image REQUIRED)   # no version: its version file is broken on Debian 12
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LAME IMPORTED_TARGET lame)
if(NOT LAME_FOUND)
  # Debian's LAME ships no .pc file on some releases.
  find_library(LAME_LIB mp3lame REQUIRED)
  add_library(vz_lame INTERFACE)
  target_link_libraries(vz_lame INTERFACE ${LAME_LIB})
  set(VZ_LAME_TARGET vz_lame)
else()
  set(VZ_LAME_TARGET PkgConfig::LAME)
endif()
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
# SHA-256 of downloaded content (libssl-dev comes with libcpp-httplib-dev).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

add_library(vz_ext INTERFACE)
target_link_libraries(vz_ext INTERFACE
  SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image SQLite::SQLite3 CURL::libcurl
  nlohmann_json::nlohmann_json Threads::Threads ${VZ_LAME_TARGET}
  PkgConfig::SNDFILE PkgConfig::MPG123 PkgConfig::HTTPLIB PkgConfig::SAMPLERATE OpenSSL::Crypto)
