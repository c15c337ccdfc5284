# vz_add_library(name dir deps...): a static library of every .cpp under dir (backends
# in subfolders included).
function(vz_add_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  # Browser backends live in web/ folders; the browser build leaves out their native twins.
  if(EMSCRIPTEN)
    foreach(native ${VZ_NATIVE_ONLY_SOURCES})
      list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/src/${native})
    endforeach()
  else()
    list(FILTER srcs EXCLUDE REGEX "/web/[^/]*$")
  endif()
  if(NOT srcs)
    # A folder with no sources yet still gets a (empty) library so the wiring stays fixed.
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN} vz_ext)
  target_compile_definitions(${name} PUBLIC VZ_VERSION_NAME="${VZ_VERSION_NAME}")
endfunction()

# vz_add_tests(root): one GoogleTest executable per folder of root holding .cpp files,
# named test_<folder path with underscores>.
function(vz_add_tests root)
  find_package(GTest CONFIG REQUIRED)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  set(dirs "")
  foreach(f ${all})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    file(RELATIVE_PATH rel ${root} ${d})
    if(rel MATCHES "^layers(/|$)")
      continue()  # the layer checks' probe project, built by its own tests
    endif()
    string(REPLACE "/" "_" tname "test_${rel}")
    add_executable(${tname} ${srcs})
    # A test of a layer (tests/<layer>/) links that layer only, so it can use nothing its layer
    # may not (cmake/VzLayers.cmake); the others (end to end, tools) link the whole app.
    vz_tests_layer_of("${rel}" layer)
    if(layer)
      string(REPLACE "/" "_" ltarget "vz_${layer}")
      target_link_libraries(${tname} PRIVATE ${ltarget} GTest::gtest_main GTest::gmock)
      vz_layer_link_rule(${tname} ${layer})
    else()
      target_link_libraries(${tname} PRIVATE vz_all GTest::gtest_main GTest::gmock)
      add_dependencies(${tname} vesmira)  # end-to-end tests run the real binary
    endif()
    target_include_directories(${tname} PRIVATE ${root})
    target_compile_definitions(${tname} PRIVATE
      VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VZ_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(${tname} vz_assets)
    gtest_discover_tests(${tname} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;SDL_RENDER_DRIVER=software")
  endforeach()
endfunction()
