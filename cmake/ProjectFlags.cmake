# SPDX-License-Identifier: MIT
# Flags shared by the project's targets, as interface targets to link, and
# the one way the project declares a library.
#
# The compiler and linker flags beyond these come from the caller, through
# CMake's own CFLAGS, CXXFLAGS and LDFLAGS at the first configure: debhelper
# passes Debian's hardening set so, and the Makefile passes the same set
# from dpkg-buildflags, so that the tests and the bench build with what the
# packages ship. They land on every target alike, the listing's included.

# The warnings all of the project's own code builds clean with.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<BOOL:${DIRERIZI_WERROR}>:-Werror>)
if(DIRERIZI_COVERAGE)
  # Atomic counters: the tests of the INI layer's threads run one function
  # in many threads at once, whose racing counts gcov cannot read.
  target_compile_options(project_warnings INTERFACE --coverage -fprofile-update=atomic -O0)
  target_link_options(project_warnings INTERFACE --coverage)
endif()

# What all of the project's own code builds with, but the listing module.
add_library(project_flags INTERFACE)
target_link_libraries(project_flags INTERFACE project_warnings)
# Files past 2 GiB are opened and measured like any other, not refused with
# EOVERFLOW by a 32-bit off_t.
target_compile_definitions(project_flags INTERFACE _FILE_OFFSET_BITS=64)

# How the listing is compiled, with project_warnings. It needs no C++
# runtime: no exceptions pass through it and no type information is used.
# It takes the caller's hardening set whole, the prefix maps that keep the
# build path out of its debug information among it, and _FORTIFY_SOURCE,
# under which it still calls the plain strlen and strncpy: the size of the
# buffers it copies into is not known there (abi.module checks it). The
# stack protector guards the name buffer that a foreign iniProperty fills
# with no size passed; its one import, __stack_chk_fail_local, is the only
# symbol the object needs beyond the five INI operations and the C string
# functions, and its canary lives in the thread's control block, not in the
# object. Its five calls per entry store their arguments in a frame reserved
# once, rather than pushing and popping around each call, which saves a
# tenth of its instructions per entry. -g changes no instruction: it gives
# the debug symbols package something to hold.
add_library(listing_codegen INTERFACE)
target_link_libraries(listing_codegen INTERFACE project_warnings)
target_compile_options(listing_codegen INTERFACE
  -g -fno-exceptions -fno-rtti -maccumulate-outgoing-args)

# Any finding ends the program with an error, so a test that trips one fails.
add_library(project_sanitizers INTERFACE)
target_compile_options(project_sanitizers INTERFACE
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(project_sanitizers INTERFACE -fsanitize=address,undefined)

# project_library(NAME [SHARED] [STATIC] SOURCES src...
#                 [INCLUDE dir...] [LINK lib...] [FLAGS lib...] [OUTPUT_NAME file])
# A library of the project, its SOURCES compiled once as position-independent
# code with FLAGS (default project_flags), which no caller inherits. Asked
# for both forms, it is the shared object NAME and the static archive
# NAME_static; asked for one, that one is NAME. Each target is also
# direrizi::<target>, the name that the CMake package exports and that the
# build links by, so that a name mistyped fails the configure. INCLUDE and
# LINK are public. When the sanitizers are on, the static archive has a twin
# <target>_sanitized (direrizi::<target>_sanitized), built from the same
# sources with them and linked to the twins of LINK.
function(project_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SHARED;STATIC" "OUTPUT_NAME"
                        "SOURCES;INCLUDE;LINK;FLAGS")
  if(NOT arg_FLAGS)
    set(arg_FLAGS project_flags)
  endif()
  set(objects ${name}_objects)
  add_library(${objects} OBJECT ${arg_SOURCES})
  target_include_directories(${objects} PUBLIC ${arg_INCLUDE})
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${objects} PRIVATE ${arg_FLAGS} PUBLIC ${arg_LINK})

  set(shared ${name})
  set(static ${name})
  if(arg_SHARED AND arg_STATIC)
    set(static ${name}_static)
  endif()
  set(forms)
  if(arg_SHARED)
    add_library(${shared} SHARED $<TARGET_OBJECTS:${objects}>)
    list(APPEND forms ${shared})
  endif()
  if(arg_STATIC)
    add_library(${static} STATIC $<TARGET_OBJECTS:${objects}>)
    list(APPEND forms ${static})
  endif()
  foreach(target IN LISTS forms)
    add_library(direrizi::${target} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${arg_INCLUDE})
    target_link_libraries(${target} PUBLIC ${arg_LINK})
    if(arg_OUTPUT_NAME)
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
    endif()
  endforeach()
  # The shared object is linked with the link options of FLAGS too (as
  # --coverage); an archive is not linked.
  if(arg_SHARED)
    target_link_libraries(${shared} PRIVATE ${arg_FLAGS})
  endif()

  if(DIRERIZI_SANITIZE AND arg_STATIC)
    set(twin ${static}_sanitized)
    add_library(${twin} STATIC ${arg_SOURCES})
    add_library(direrizi::${twin} ALIAS ${twin})
    target_include_directories(${twin} PUBLIC ${arg_INCLUDE})
    set_target_properties(${twin} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    list(TRANSFORM arg_LINK APPEND _sanitized OUTPUT_VARIABLE twins)
    target_link_libraries(${twin} PRIVATE ${arg_FLAGS} PUBLIC project_sanitizers ${twins})
  endif()
endfunction()
