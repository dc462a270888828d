# cmake -DGROFF=<groff> -DPAGE=<page.1> -P RenderManualPage.cmake: renders a manual page as
# man(1) does, as plain text, and fails when the formatter warns about anything or the page
# lacks its SYNOPSIS.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -b -P-cbou ${PAGE}
                OUTPUT_VARIABLE rendered
                ERROR_VARIABLE warnings
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PAGE}: groff ended with status ${status}\n${warnings}")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff warns:\n${warnings}")
endif()
string(FIND "${rendered}" "SYNOPSIS" synopsis)
if(synopsis EQUAL -1)
  message(FATAL_ERROR "${PAGE}: the rendered page has no SYNOPSIS section:\n${rendered}")
endif()
message(STATUS "${PAGE}: rendered without warnings")
