# SPDX-License-Identifier: MIT
# Both shared libraries held to the ABI recorded in abi/, and the same check
# shown failing on libraries built with a planted break, and passing on one
# whose only change is behind the opaque handle. abi-baseline records the
# ABI anew, for a change that is meant.
# abidw and abidiff read the types from the debug information, which the
# caller's flags give (make's and debhelper's -g): without it a break in a
# type would pass unseen, and a record would hold no type.
string(TOUPPER "${CMAKE_BUILD_TYPE}" abi_build_type)
if(NOT " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${abi_build_type}} " MATCHES " -g[0-9]? ")
  message(STATUS "built without debug information, so not configured: abi.baseline*")
  return()
endif()
# A record for each architecture: the types' sizes and the symbols differ.
set(abi_dir ${PROJECT_SOURCE_DIR}/abi/${DIRERIZI_ARCH})
set(abi_libraries ini)
if(DIRERIZI_MODULE)
  list(PREPEND abi_libraries direrizi)
endif()
set(abi_record)
foreach(lib IN LISTS abi_libraries)
  get_target_property(soname_base ${lib} OUTPUT_NAME)
  set(baseline ${abi_dir}/lib${soname_base}.so.${PROJECT_VERSION_MAJOR}.abi)
  add_test(NAME abi.baseline.${lib}_shared
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/abi/check-baseline ${baseline} $<TARGET_FILE:direrizi::${lib}>)
  set_tests_properties(abi.baseline.${lib}_shared PROPERTIES SKIP_RETURN_CODE 77 LABELS static)
  # No path of the build in the record, so that any tree writes the same.
  list(APPEND abi_record COMMAND abidw --no-corpus-path --no-comp-dir-path
       --out-file ${baseline} $<TARGET_FILE:direrizi::${lib}>)
endforeach()
add_custom_target(abi-baseline ${abi_record}
  DEPENDS ${abi_libraries} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Recording the ABI of the shared libraries in abi/${DIRERIZI_ARCH}/")

# The planted breaks show the check at work once, in the build that runs
# the checks of the tree.
if(NOT DIRERIZI_TREE_CHECKS)
  return()
endif()

# abi_fixture(NAME EXPECT FILE OLD NEW [FILE OLD NEW]...)
# The INI library built from a copy of its sources with each OLD text of
# FILE (relative to the project) replaced by NEW; the check on it must print
# EXPECT, which ends with the exit status it must give: a regular
# expression that passes a test sets its exit status aside, so the status
# is printed after the check's output (tests/checkers/with-status). A CMake list cannot hold ';', so "<semicolon>" stands for it in
# OLD and NEW. The copy is made as the build runs (plant.cmake), a file
# anew only where it changed: an edit under ini/ re-runs no configure and
# recompiles in each copy only the edited file. Only a file added or
# removed there configures again.
file(GLOB_RECURSE abi_fixture_inputs CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/ini/*)
include(${PROJECT_SOURCE_DIR}/ini/sources.cmake)
function(abi_fixture name expect)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/abi-fixture/${name})
  # Bracket arguments hold the texts as they are, newlines included.
  set(script "set(abi_files ${abi_fixture_inputs})\nset(abi_edits)\n")
  foreach(piece IN LISTS ARGN)
    string(APPEND script "list(APPEND abi_edits [==[${piece}]==])\n")
  endforeach()
  set(was)
  if(EXISTS ${copy}.edits.cmake)
    file(READ ${copy}.edits.cmake was)
  endif()
  if(NOT was STREQUAL script) # as it was, it starts no new copy
    file(WRITE ${copy}.edits.cmake "${script}")
  endif()
  set(inputs ${abi_fixture_inputs})
  list(TRANSFORM inputs PREPEND ${PROJECT_SOURCE_DIR}/)
  set(outputs ${abi_fixture_inputs})
  list(TRANSFORM outputs PREPEND ${copy}/)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR} -DTO=${copy}
            -DEDITS=${copy}.edits.cmake -P ${CMAKE_CURRENT_SOURCE_DIR}/abi/plant.cmake
    DEPENDS ${inputs} ${copy}.edits.cmake ${CMAKE_CURRENT_SOURCE_DIR}/abi/plant.cmake
    COMMENT "Planting ABI fixture ${name}")
  set(sources)
  foreach(source IN LISTS ini_sources)
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND sources ${copy}/${source})
  endforeach()
  set(lib abi_fixture_${name})
  add_library(${lib} SHARED ${sources} ${outputs})
  target_include_directories(${lib} PRIVATE ${copy}/ini/include ${PROJECT_SOURCE_DIR}/include
                                            ${PROJECT_BINARY_DIR}/include)
  # The flags of the real library but its warnings: a planted break need
  # not build clean.
  target_compile_definitions(${lib} PRIVATE _FILE_OFFSET_BITS=64)
  target_link_options(${lib} PRIVATE -Wl,--version-script=${copy}/ini/exports.map)
  get_target_property(soname_base ini OUTPUT_NAME)
  set_target_properties(${lib} PROPERTIES OUTPUT_NAME ${soname_base}
    LIBRARY_OUTPUT_DIRECTORY ${copy}/lib
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  add_test(NAME abi.baseline_${name}
           COMMAND ${check_status} ${CMAKE_CURRENT_SOURCE_DIR}/abi/check-baseline
                   ${abi_dir}/lib${soname_base}.so.${PROJECT_VERSION_MAJOR}.abi $<TARGET_FILE:${lib}>)
  set_tests_properties(abi.baseline_${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expect}" SKIP_RETURN_CODE 77 LABELS static)
endfunction()

abi_fixture(rejects_an_inserted_enumerator
  "INI_ERROR_READ' from value '1' to '2'.*FAIL: the ABI.*exit status 1"
  ini/include/direrizi/ini_file.h "INI_ERROR_READ," "INI_ERROR_PLANTED,\n    INI_ERROR_READ,")
abi_fixture(rejects_a_struct_of_another_size
  "type size changed from [0-9]+ to [0-9]+ \\(in bits\\).*FAIL: the ABI.*exit status 1"
  ini/include/direrizi/ini_file.h "char message[512]<semicolon>" "char message[256]<semicolon>")
abi_fixture(rejects_a_changed_parameter
  "parameter 1 of type 'int' changed.*FAIL: the ABI.*exit status 1"
  ini/include/direrizi/ini_file.h "IniStatus iniFileOpenFd(int fd," "IniStatus iniFileOpenFd(long long fd,"
  ini/open.cpp "IniStatus iniFileOpenFd(int fd," "IniStatus iniFileOpenFd(long long fd,")
abi_fixture(rejects_an_added_function
  "1 Added function.*FAIL: the ABI.*exit status 1"
  ini/exports.map "iniFileClose<semicolon>" "iniFileClose<semicolon>\n    iniPlanted<semicolon>"
  ini/open.cpp "void iniFileClose(" "extern \"C\" int iniPlanted() noexcept { return 1<semicolon> }\nvoid iniFileClose(")
abi_fixture(allows_a_change_behind_the_handle
  "ABI as recorded.*exit status 0"
  ini/ini_document.h "SectionIndex index<semicolon>" "SectionIndex index<semicolon>\n    long planted[3] = {}<semicolon>")
