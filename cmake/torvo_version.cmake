# The version text of a source tree: the number of the last tag "vX.Y"
# (the project's own number when the history has none), then "+N.gHASH"
# for the N commits since it, then ".dirty" when tracked files have
# uncommitted changes. A tagged, clean checkout is the tag's number alone;
# outside a git checkout the project's number stands. Every part is valid
# in a Debian version, so the package uses the same text.
function(torvo_version_text source_dir fallback out_var)
  set(text ${fallback})
  find_program(TORVO_GIT git)
  if(TORVO_GIT)
    execute_process(COMMAND ${TORVO_GIT} -C ${source_dir} describe --tags --match "v[0-9]*" --long --dirty
                            --abbrev=7 --always
      OUTPUT_VARIABLE described RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
      set(base ${fallback})
      if(described MATCHES "^v([0-9][0-9A-Za-z.]*)-([0-9]+)-g([0-9a-f]+)(-dirty)?$")
        set(base ${CMAKE_MATCH_1})
        set(count ${CMAKE_MATCH_2})
        set(hash ${CMAKE_MATCH_3})
        set(dirty "${CMAKE_MATCH_4}")
      elseif(described MATCHES "^([0-9a-f]+)(-dirty)?$")
        # No tag: the commits since the first.
        set(hash ${CMAKE_MATCH_1})
        set(dirty "${CMAKE_MATCH_2}")
        execute_process(COMMAND ${TORVO_GIT} -C ${source_dir} rev-list --count HEAD
          OUTPUT_VARIABLE count RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status EQUAL 0)
          set(count 0)
        endif()
      endif()
      if(DEFINED hash)
        if(count EQUAL 0 AND dirty STREQUAL "")
          set(text ${base})
        else()
          set(text "${base}+${count}.g${hash}")
          if(NOT dirty STREQUAL "")
            string(APPEND text ".dirty")
          endif()
        endif()
      endif()
    endif()
  endif()
  set(${out_var} ${text} PARENT_SCOPE)
endfunction()
