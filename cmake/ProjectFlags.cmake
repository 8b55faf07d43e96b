# Flags shared by the project's targets, as interface targets to link.

# What all of the project's own code builds with. It builds clean with these
# warnings.
add_library(project_flags INTERFACE)
target_compile_options(project_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<BOOL:${DIRERIZI_WERROR}>:-Werror>)
# Files past 2 GiB are opened and measured like any other, not refused with
# EOVERFLOW by a 32-bit off_t.
target_compile_definitions(project_flags INTERFACE _FILE_OFFSET_BITS=64)
if(DIRERIZI_COVERAGE)
  target_compile_options(project_flags INTERFACE --coverage -O0)
  target_link_options(project_flags INTERFACE --coverage)
endif()

# How the listing is compiled. It needs no C++ runtime: no exceptions pass
# through it and no type information is used. Its five calls per entry store
# their arguments in a frame reserved once, rather than pushing and popping
# around each call, which saves a tenth of its instructions per entry.
add_library(listing_codegen INTERFACE)
target_compile_options(listing_codegen INTERFACE
  -fno-exceptions -fno-rtti -maccumulate-outgoing-args)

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
