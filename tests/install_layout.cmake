# Installs the build under a fresh prefix and checks the program folder that
# results: exactly the two programs, the updater's settings and the prepared
# sets, the sets as the build wrote them.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -DPROGRAM_DIR=bin -P install_layout.cmake
foreach(v BUILD_DIR PREFIX PROGRAM_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} LIST_DIRECTORIES false ${PREFIX}/*)
list(SORT installed)
set(expected ${PROGRAM_DIR}/data/template ${PROGRAM_DIR}/data/test ${PROGRAM_DIR}/kestrel ${PROGRAM_DIR}/update
    ${PROGRAM_DIR}/update.ini)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

foreach(program kestrel update)
  set(path ${PREFIX}/${PROGRAM_DIR}/${program})
  file(READ ${path} magic LIMIT 4 HEX)
  execute_process(COMMAND test -x ${path} RESULT_VARIABLE runnable)
  if(NOT magic STREQUAL "7f454c46" OR NOT runnable EQUAL 0)
    message(FATAL_ERROR "${program} is not an executable program")
  endif()
endforeach()
foreach(file data/template data/test update.ini)
  file(SHA256 ${BUILD_DIR}/bin/${file} built)
  file(SHA256 ${PREFIX}/${PROGRAM_DIR}/${file} copied)
  if(NOT built STREQUAL copied)
    message(FATAL_ERROR "${file} differs from the build's")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "program folder laid out under the prefix as expected")
