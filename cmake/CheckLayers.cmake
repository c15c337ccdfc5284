# cmake -DVZ_SRC=<src dir> -DVZ_LAYERS="a|b|c" -P CheckLayers.cmake
#
# Fails when a file includes a header of a higher layer. Layers are listed lowest first; a
# layer is a folder under VZ_SRC ("platform/core" names a kind of the engine). A file of a
# folder that is in no layer fails too, so a new subsystem must first take its place in the
# order. Files directly under VZ_SRC (main.cpp) sit above every layer.
string(REPLACE "|" ";" layers "${VZ_LAYERS}")
get_filename_component(VZ_SRC "${VZ_SRC}" ABSOLUTE)

# The layer a path relative to VZ_SRC belongs to: the longest listed folder that holds it.
function(vz_layer_of rel out)
  set(best "")
  foreach(l ${layers})
    string(LENGTH "${l}" n)
    string(LENGTH "${best}" bn)
    string(FIND "${rel}" "${l}/" at)
    if(at EQUAL 0 AND n GREATER bn)
      set(best "${l}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${VZ_SRC}" "${VZ_SRC}/*.h" "${VZ_SRC}/*.cpp")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "Layer check: no sources under ${VZ_SRC}")
endif()
set(faults "")
foreach(rel ${files})
  if(NOT rel MATCHES "/")
    continue()
  endif()
  vz_layer_of("${rel}" mine)
  if(mine STREQUAL "")
    string(APPEND faults "  ${rel}: its folder is in no layer\n")
    continue()
  endif()
  list(FIND layers "${mine}" my_rank)
  file(STRINGS "${VZ_SRC}/${rel}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    vz_layer_of("${target}" theirs)
    if(theirs STREQUAL "")
      continue()  # a header of the same folder by its bare name, or one from outside src
    endif()
    list(FIND layers "${theirs}" their_rank)
    if(their_rank GREATER my_rank)
      string(APPEND faults "  ${rel} (${mine}) includes a higher layer: ${target} (${theirs})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Layer check failed (order, lowest first: ${VZ_LAYERS}):\n${faults}"
                      "Turn the upward call into an interface or a signal of the lower layer "
                      "(see docs/architecture.md).")
endif()
