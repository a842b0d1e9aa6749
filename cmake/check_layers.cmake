# The layering of the sources (ARCHITECTURE.md): a file of a lower layer
# includes, with quotes, only files of its own layer or of the layers below:
#   src/base       base
#   src/tablebase  tablebase, base
#   src/engine     engine, tablebase, base
# Every quoted include is resolved against the including file's directory,
# the only place the engine library's compilation looks, so a relative path
# that climbs into src/console (or anywhere else) is found as well as one
# that names it. Fails with the list of offending lines.
#
#   cmake -DSOURCE_DIR=<directory holding src/> -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake: SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)
set(allowed_base base)
set(allowed_tablebase tablebase base)
set(allowed_engine engine tablebase base)
set(problems "")
foreach(layer base tablebase engine)
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(file ${files})
    get_filename_component(directory ${file} DIRECTORY)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" name "${line}")
      get_filename_component(target "${directory}/${name}" ABSOLUTE)
      file(RELATIVE_PATH from_src ${SOURCE_DIR}/src ${target})
      string(REGEX MATCH "^[^/]*" top "${from_src}")
      if(from_src MATCHES "^\\.\\./" OR NOT from_src MATCHES "/")
        set(top "")
      endif()
      if(NOT top IN_LIST allowed_${layer})
        string(REPLACE ";" ", " allowed "${allowed_${layer}}")
        list(APPEND problems "${shown}: #include \"${name}\" reaches ${from_src}, outside ${allowed}")
      elseif(NOT EXISTS ${target})
        list(APPEND problems "${shown}: #include \"${name}\" names no file beside it (${from_src})")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes that break the layering:\n  ${text}")
endif()
