# The browser build's libraries: each one built by scripts/web from Debian's source package into
# its own prefix (VZ_WEB_PREFIXES), all compiled with -pthread.
set(VZ_WEB_PREFIXES "" CACHE STRING "Prefixes of the C libraries built for WebAssembly")
list(APPEND CMAKE_FIND_ROOT_PATH ${VZ_WEB_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${VZ_WEB_PREFIXES})

# Threads need shared memory: every object of the app is built with atomics.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)

# Native sources whose browser twins sit in a web/ folder beside them (same header).
set(VZ_NATIVE_ONLY_SOURCES
  platform/net/HttpSession.cpp
  platform/services/Share.cpp)

set(_vz_web_libs SDL2_ttf freetype SDL2_image SDL2 sqlite3 mp3lame sndfile FLAC opus vorbisenc vorbis ogg
    mpg123 samplerate z)
set(_vz_web_paths "")
foreach(l ${_vz_web_libs})
  find_library(VZ_WEB_LIB_${l} NAMES ${l} REQUIRED NO_DEFAULT_PATH PATHS ${VZ_WEB_PREFIXES} PATH_SUFFIXES lib)
  list(APPEND _vz_web_paths ${VZ_WEB_LIB_${l}})
endforeach()
set(_vz_web_includes "")
foreach(p ${VZ_WEB_PREFIXES})
  list(APPEND _vz_web_includes ${p}/include)
  if(EXISTS ${p}/include/SDL2)
    list(APPEND _vz_web_includes ${p}/include/SDL2)
  endif()
endforeach()

add_library(vz_ext INTERFACE)
target_include_directories(vz_ext SYSTEM INTERFACE ${_vz_web_includes})
target_link_libraries(vz_ext INTERFACE ${_vz_web_paths})

# vz_web_app(target): the page's module. The browser runs the frame loop; the shipped assets and
# the pack catalogue are packed into the module's data file; the data folder is IndexedDB.
function(vz_web_app target)
  # JS helpers that SDL's own browser code calls (read from a file: a '$' survives no shell).
  file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=2147483648
    -sPTHREAD_POOL_SIZE=12 -sPTHREAD_POOL_SIZE_STRICT=0 -sFETCH=1 -sEXIT_RUNTIME=0
    -sMODULARIZE=0 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web,worker -sTOTAL_STACK=1048576
    -sDEFAULT_PTHREAD_STACK_SIZE=1048576
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,cwrap,addRunDependency,removeRunDependency,UTF8ToString,allocateUTF8
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_htons,_ntohs,_vz_probe,_vz_fetch_head,_vz_fetch_data,_vz_fetch_done
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json" -lidbfs.js -fexceptions
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/assets"
    "SHELL:--preload-file ${VZ_WEB_PACKS}@/app"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/platform/net/web/HttpFetch.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/net/web/HttpFetch.js)
endfunction()
