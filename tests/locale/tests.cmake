# The number, file, reset-time and stored-settings tests once more under a locale whose
# decimal separator is a comma. The locale is made with localedef into the build tree
# (LOCPATH), so the machine needs only the locale sources (Debian's locales package).
find_program(VANTOREL_LOCALEDEF localedef)
if(VANTOREL_LOCALEDEF AND TARGET sequences_tests)
  set(_locpath ${CMAKE_BINARY_DIR}/test-locales)
  add_test(NAME decimal_comma_locale_make
           COMMAND ${CMAKE_COMMAND} -DLOCALEDEF=${VANTOREL_LOCALEDEF} -DOUT=${_locpath}
                   -P ${CMAKE_CURRENT_LIST_DIR}/make_locale.cmake)
  add_test(NAME decimal_comma_locale_remove COMMAND ${CMAKE_COMMAND} -E rm -rf ${_locpath})
  set_tests_properties(decimal_comma_locale_make PROPERTIES FIXTURES_SETUP decimal_comma)
  set_tests_properties(decimal_comma_locale_remove PROPERTIES FIXTURES_CLEANUP decimal_comma)

  set(_env "LC_ALL=de_DE.UTF-8;LANG=de_DE.UTF-8;LOCPATH=${_locpath};VANTOREL_DECIMAL_COMMA_RUN=1")
  add_test(NAME decimal_comma_numbers
           COMMAND sequences_tests "--gtest_filter=ParseNumber*:*ParseNumberTable*:WholeNumbers*:Texts.*:NumbersFuzzFindings*:*IicAcceptedConstant*:*IicConstantError*")
  set_tests_properties(decimal_comma_numbers PROPERTIES FIXTURES_REQUIRED decimal_comma ENVIRONMENT "${_env}")
  if(TARGET window_tests)
    add_test(NAME decimal_comma_window
             COMMAND window_tests "--gtest_filter=CommandFile*:*CommandFileConversion*:*CommandLineFailures*:Latin1*:ResetTimeText*:*DecimalComma*:DialogTest.Reset*:*ResetAnswerTest*:*TimerAnswerTest*:*PortAnswerTest*:StartupTest.*:*StoredSettingTest*")
    set_tests_properties(decimal_comma_window PROPERTIES FIXTURES_REQUIRED decimal_comma
                         ENVIRONMENT "${_env};QT_QPA_PLATFORM=offscreen")
  endif()
endif()
