# clang-tidy on each source file (.clang-tidy holds the checks), as tests,
# from this build tree's compile commands.
function(clang_tidy_tests)
  find_program(CLANG_TIDY clang-tidy REQUIRED)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    add_test(NAME static.clang_tidy.${name}
             COMMAND ${CLANG_TIDY} -p ${CMAKE_BINARY_DIR} --quiet ${source})
  endforeach()
endfunction()
