# Makes de_DE.UTF-8 in OUT. localedef exits with 1 for mere warnings about the locale
# sources; what counts is that the locale is there afterwards.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${OUT}/de_DE.UTF-8
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT EXISTS ${OUT}/de_DE.UTF-8/LC_NUMERIC)
  message(FATAL_ERROR "localedef failed (${result}): ${out}${err}")
endif()
