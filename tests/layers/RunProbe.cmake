# cmake -DVZ_REPO=<repo> -DVZ_CASE=<case> -DVZ_WORK=<dir> -DVZ_CXX=<compiler>
#       -DVZ_GENERATOR=<generator> -P RunProbe.cmake
#
# Copies the probe project, adds the files of cases/<case>, configures and builds it. The clean
# case must build; every other must fail, printing each line of its expect.txt (a regex).
cmake_policy(VERSION 3.20)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(dir ${VZ_WORK}/${VZ_CASE})
file(REMOVE_RECURSE ${dir})
file(COPY ${here}/probe/ DESTINATION ${dir}/tree)
if(NOT VZ_CASE STREQUAL "clean")
  file(COPY ${here}/cases/${VZ_CASE}/ DESTINATION ${dir}/tree PATTERN expect.txt EXCLUDE)
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir}/tree -B ${dir}/build -G "${VZ_GENERATOR}"
                        -DVZ_REPO=${VZ_REPO} -DCMAKE_CXX_COMPILER=${VZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The probe project does not configure:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(log "${out}${err}")

if(VZ_CASE STREQUAL "clean")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The clean probe fails to build:\n${log}")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "The probe with the ${VZ_CASE} fault builds; it must fail:\n${log}")
  endif()
  file(STRINGS ${here}/cases/${VZ_CASE}/expect.txt expected)
  foreach(re ${expected})
    if(NOT log MATCHES "${re}")
      message(FATAL_ERROR "The ${VZ_CASE} probe fails without printing\n  ${re}\n${log}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${dir})
message(STATUS "${VZ_CASE}: as expected")
