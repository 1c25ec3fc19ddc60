# Writes a text file for Windows: a manual page rendered as plain text (with -DGROFF), or a
# file copied as it is; either way with CR LF line ends.
# -DINPUT=<file> -DOUTPUT=<file> [-DGROFF=<groff>]
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rW1 ${INPUT} OUTPUT_VARIABLE text
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${INPUT}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
