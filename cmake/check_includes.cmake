# cmake -DROOT=<project> -DLISTS=<build>/layers -P check_includes.cmake
#
# Fails when a source of a rule library includes a header of a window library
# or of Qt Widgets / Qt Print Support. The lists come from kestrel_check_layers
# (cmake/layers.cmake): the rule sources and the window headers as paths from
# the project root, and the names Qt's widget modules install.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${LISTS}/rule_sources.txt sources)
file(STRINGS ${LISTS}/window_headers.txt window_headers)
file(STRINGS ${LISTS}/widget_headers.txt widget_headers)

set(faults)
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(here ${source} DIRECTORY)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*$" "\\1;\\2" parts "${line}")
    list(GET parts 0 quote)
    list(GET parts 1 name)
    set(fault FALSE)
    if(quote STREQUAL "\"")
      # Found the compiler's way: beside the including file, then from the root.
      set(path ${name})
      if(EXISTS ${ROOT}/${here}/${name})
        file(RELATIVE_PATH path ${ROOT} ${ROOT}/${here}/${name})
      endif()
      if(path IN_LIST window_headers)
        set(fault TRUE)
      endif()
    else()
      string(REGEX REPLACE "/.*" "" first "${name}")
      if(name IN_LIST widget_headers OR first IN_LIST widget_headers)
        set(fault TRUE)
      endif()
    endif()
    if(fault)
      list(APPEND faults "  ${source}: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "A rule library includes a window header or a Qt Widgets header; rules are plain "
                      "classes over Qt Core and Sql, windows call them:\n${text}")
endif()
