# Flags shared by the project's targets, as interface targets to link.

# The warnings all of the project's own code builds clean with.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<BOOL:${DIRERIZI_WERROR}>:-Werror>)
if(DIRERIZI_COVERAGE)
  target_compile_options(project_warnings INTERFACE --coverage -O0)
  target_link_options(project_warnings INTERFACE --coverage)
endif()

# Debian's hardening set, read from dpkg-buildflags (hardening=+all) for i386
# here, so that the tests, the bench and the Debian packages build with one
# and the same set: debian/rules keeps dh's copy of it out of the global
# flags. The build type alone sets the optimisation level. The coverage
# build (-O0, where _FORTIFY_SOURCE warns) and the fuzz build (clang), which
# ship nothing, do without.
add_library(hardening_compile INTERFACE)
add_library(hardening_link INTERFACE)
if(NOT DIRERIZI_COVERAGE AND NOT DIRERIZI_FUZZ)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=i386 DEB_BUILD_MAINT_OPTIONS=hardening=+all
              DEB_CFLAGS_MAINT_STRIP=-O2 DEB_CXXFLAGS_MAINT_STRIP=-O2
              ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(deb_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  target_compile_options(hardening_compile INTERFACE ${deb_CPPFLAGS}
    $<$<COMPILE_LANGUAGE:C>:${deb_CFLAGS}> $<$<COMPILE_LANGUAGE:CXX>:${deb_CXXFLAGS}>)
  target_link_options(hardening_link INTERFACE ${deb_LDFLAGS})
  # The listing takes the same compile set, the prefix maps that keep the
  # build path out of its debug information among it, and _FORTIFY_SOURCE,
  # under which it still calls the plain strlen and strncpy: the size of
  # the buffers it copies into is not known there (abi.module checks it).
  set(listing_hardening ${deb_CPPFLAGS} ${deb_CXXFLAGS})
endif()

# What all of the project's own code builds with, but the listing module.
add_library(project_flags INTERFACE)
target_link_libraries(project_flags INTERFACE project_warnings hardening_compile hardening_link)
# Files past 2 GiB are opened and measured like any other, not refused with
# EOVERFLOW by a 32-bit off_t.
target_compile_definitions(project_flags INTERFACE _FILE_OFFSET_BITS=64)

# How the listing is compiled, with project_warnings and the whole hardening
# set. It needs no C++ runtime: no exceptions pass through it and no type
# information is used. The stack protector guards the name buffer that a
# foreign iniProperty fills with no size passed; its one import,
# __stack_chk_fail_local, is the only symbol the object needs beyond the
# five INI operations and the C string functions, and its canary lives in
# the thread's control block, not in the object. Its five calls per entry store their
# arguments in a frame reserved once, rather than pushing and popping around
# each call, which saves a tenth of its instructions per entry. -g changes
# no instruction: it gives the debug symbols package something to hold.
add_library(listing_codegen INTERFACE)
target_compile_options(listing_codegen INTERFACE ${listing_hardening}
  -g -fno-exceptions -fno-rtti -maccumulate-outgoing-args)

# Any finding ends the program with an error, so a test that trips one fails.
add_library(project_sanitizers INTERFACE)
target_compile_options(project_sanitizers INTERFACE
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(project_sanitizers INTERFACE -fsanitize=address,undefined)

# project_library(NAME SOURCES ... [INCLUDE dirs] [LINK libs])
# A static library of position-independent code and, when the sanitizers
# are on, its twin NAME_sanitized, built from the same sources with them and
# linked to the twins of LINK.
function(project_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;INCLUDE;LINK")
  set(variants ${name})
  if(DIRERIZI_SANITIZE)
    list(APPEND variants ${name}_sanitized)
  endif()
  foreach(target IN LISTS variants)
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${arg_INCLUDE})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:project_flags>)
    if(target STREQUAL name)
      target_link_libraries(${target} PUBLIC ${arg_LINK})
    else()
      list(TRANSFORM arg_LINK APPEND _sanitized OUTPUT_VARIABLE twins)
      target_link_libraries(${target} PUBLIC project_sanitizers ${twins})
    endif()
  endforeach()
endfunction()
