# Renders one manual page with every groff warning on, as man renders it and as the
# Windows manual's text (-rW1); fails on any warning or error.
foreach(system IN ITEMS "-rW0" "-rW1")
  execute_process(COMMAND ${GROFF} -man -ww -z ${system} ${PAGE}
                  RESULT_VARIABLE status ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} (${system}) does not render cleanly:\n${warnings}")
  endif()
endforeach()
