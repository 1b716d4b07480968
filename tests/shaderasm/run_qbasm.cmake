# Runs qbasm on one file under the emulator and compares its exit code and standard output with
# the expected ones. -D: EMULATOR, TOOL, INPUT, EXPECTED (file; @TESTDATA@ stands for the data
# folder), EXIT.
execute_process(COMMAND ${EMULATOR} ${TOOL} ${INPUT}
                RESULT_VARIABLE exit_code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r\n" "\n" output "${output}")
file(READ ${EXPECTED} expected)
get_filename_component(data_dir ${INPUT} DIRECTORY)
string(REPLACE "@TESTDATA@" "${data_dir}" expected "${expected}")
if(NOT exit_code STREQUAL EXIT)
  message(FATAL_ERROR "qbasm exited with ${exit_code}, expected ${EXIT}\n${output}${errors}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "qbasm printed:\n${output}\nexpected:\n${expected}")
endif()
