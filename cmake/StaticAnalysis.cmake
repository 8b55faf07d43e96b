# SPDX-License-Identifier: MIT
# The checkers that run as tests: clang-tidy on each source file
# (.clang-tidy holds the checks), and how a test finds the tool it needs.

# test_tool(VAR PROGRAM TESTS): finds PROGRAM and caches its path in VAR.
# Where it is missing, VAR is false and the configure output says which
# TESTS are not configured: the libraries and the command build without
# any test tool.
function(test_tool var program tests)
  find_program(${var} ${program})
  if(NOT ${var})
    message(STATUS "${program} not found, so not configured: ${tests}")
  endif()
endfunction()

# clang-tidy reads this build's compile commands, less the GCC options that
# clang does not know.
set(tidy_database ${CMAKE_BINARY_DIR}/clang-tidy)

function(clang_tidy_tests)
  test_tool(CLANG_TIDY clang-tidy static.clang_tidy.*)
  if(NOT CLANG_TIDY)
    return()
  endif()
  if(NOT TEST static.clang_tidy_database)
    add_test(NAME static.clang_tidy_database
             COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR}/compile_commands.json
                     -DTO=${tidy_database}/compile_commands.json
                     -P ${PROJECT_SOURCE_DIR}/cmake/ClangCompileCommands.cmake)
    set_tests_properties(static.clang_tidy_database PROPERTIES
      FIXTURES_SETUP tidy_database LABELS static)
  endif()
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    add_test(NAME static.clang_tidy.${name}
             COMMAND ${CLANG_TIDY} -p ${tidy_database} --quiet ${source})
    # Each file takes seconds: started among the first.
    set_tests_properties(static.clang_tidy.${name} PROPERTIES
      FIXTURES_REQUIRED tidy_database LABELS static COST 10)
  endforeach()
endfunction()
