# Runs a QtTest program through the cross-compiling emulator (Wine) with its log in a file
# (-o FILE,txt), then prints the log: the console output of a Windows program under Wine is not
# to be relied on. Fails when the program fails.
#   cmake -DEMULATOR=... -DPROGRAM=... -DLOG=... -P run-qtest.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -o ${LOG},txt RESULT_VARIABLE status)
if(EXISTS ${LOG})
  file(READ ${LOG} log)
  message("${log}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${status}")
endif()
