# Tests of the layer checks themselves: the probe project of tests/layers/probe built clean,
# and built with one fault of each kind the checks must catch (tests/layers/cases/<case>, with
# the lines its failure must print in expect.txt).
file(GLOB _vz_probe_cases RELATIVE ${CMAKE_CURRENT_LIST_DIR}/cases ${CMAKE_CURRENT_LIST_DIR}/cases/*)
foreach(case clean ${_vz_probe_cases})
  add_test(NAME LayerProbe.${case}
           COMMAND ${CMAKE_COMMAND} -DVZ_REPO=${CMAKE_SOURCE_DIR} -DVZ_CASE=${case}
                   -DVZ_WORK=${CMAKE_BINARY_DIR}/layer-probes -DVZ_CXX=${CMAKE_CXX_COMPILER}
                   -DVZ_GENERATOR=${CMAKE_GENERATOR}
                   -P ${CMAKE_CURRENT_LIST_DIR}/RunProbe.cmake)
  set_tests_properties(LayerProbe.${case} PROPERTIES TIMEOUT 300)
endforeach()
