# The fuzz targets, one per reader. With TORVO_FUZZ each becomes a libFuzzer
# program <name>_fuzz; in the sanitizer build with tests each is also linked
# with a small replay driver, <name>_replay, which the tests run over the
# committed corpus tests/fuzz/corpus/<name>.
set(TORVO_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(TORVO_FUZZ_TARGETS fen epd book_text book_file config console xboard)

function(torvo_fuzz_sources name out)
  set(sources ${TORVO_FUZZ_DIR}/${name}_fuzz.cpp ${TORVO_FUZZ_DIR}/fuzz_support.cpp)
  if(name STREQUAL "console" OR name STREQUAL "xboard")
    list(APPEND sources ${TORVO_FUZZ_DIR}/command_stream.cpp)
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(torvo_fuzz_program program sources)
  add_executable(${program} ${sources})
  target_link_libraries(${program} PRIVATE torvo_console)
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
endfunction()

if(TORVO_FUZZ)
  foreach(name ${TORVO_FUZZ_TARGETS})
    torvo_fuzz_sources(${name} sources)
    torvo_fuzz_program(${name}_fuzz "${sources}")
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
  endforeach()
elseif(TORVO_SANITIZE AND TORVO_TESTS)
  set(replay_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay)
  file(MAKE_DIRECTORY ${replay_dir})
  foreach(name ${TORVO_FUZZ_TARGETS})
    torvo_fuzz_sources(${name} sources)
    torvo_fuzz_program(${name}_replay "${sources};${TORVO_FUZZ_DIR}/replay_main.cpp")
    add_test(NAME FuzzReplay.${name} COMMAND ${name}_replay ${TORVO_FUZZ_DIR}/corpus/${name}
             WORKING_DIRECTORY ${replay_dir})
    set_tests_properties(FuzzReplay.${name} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
