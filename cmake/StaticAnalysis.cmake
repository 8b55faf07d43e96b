# clang-tidy on each source file (.clang-tidy holds the checks), as tests.
# They read this build's compile commands, less the GCC options that clang
# does not know.
set(tidy_database ${CMAKE_BINARY_DIR}/clang-tidy)

function(clang_tidy_tests)
  find_program(CLANG_TIDY clang-tidy REQUIRED)
  if(NOT TEST static.clang_tidy_database)
    add_test(NAME static.clang_tidy_database
             COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR}/compile_commands.json
                     -DTO=${tidy_database}/compile_commands.json
                     -P ${PROJECT_SOURCE_DIR}/cmake/ClangCompileCommands.cmake)
    set_tests_properties(static.clang_tidy_database PROPERTIES FIXTURES_SETUP tidy_database)
  endif()
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    add_test(NAME static.clang_tidy.${name}
             COMMAND ${CLANG_TIDY} -p ${tidy_database} --quiet ${source})
    set_tests_properties(static.clang_tidy.${name} PROPERTIES FIXTURES_REQUIRED tidy_database)
  endforeach()
endfunction()
