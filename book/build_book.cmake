# Builds the binary opening book from the text book by running Torvo with
# `build-book` on its standard input. Run with cmake -P and the variables
# TORVO (the program), TEXT (the text book, relative to the working
# directory: command words cannot hold blanks) and OUTPUT (the binary book).
# Fails when Torvo reports any error, so a bad line in the text book stops
# the build.
set(ENV{TORVO_SPEED_TEST} 1)
# The user's configuration file must not change how the book is built.
unset(ENV{HOME})
unset(ENV{TORVO_RC_PATH})
file(REMOVE ${OUTPUT})
set(commands ${OUTPUT}.commands)
file(WRITE ${commands} "build-book ${TEXT} ${OUTPUT}\nquit\n")
execute_process(COMMAND ${TORVO} -xlog -xbook -xegtb
  INPUT_FILE ${commands}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REMOVE ${commands})
if(NOT rc EQUAL 0 OR out MATCHES "ERROR" OR NOT out MATCHES "converted into binary file")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "Building the opening book failed (status ${rc}):\n${out}\n${err}")
endif()
