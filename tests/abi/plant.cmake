# SPDX-License-Identifier: MIT
# cmake -DFROM=DIR -DTO=DIR -DEDITS=FILE -P plant.cmake
# Copies the files that EDITS names (abi_files, relative to FROM) to TO,
# each OLD text of abi_edits (FILE OLD NEW, "<semicolon>" for ';') replaced
# by NEW. A file is written only where its copy differs, so that a build
# recompiles no more of the copy than what changed; a text no longer found
# fails the build, so that a fixture cannot silently stop planting its break.
cmake_minimum_required(VERSION 3.25)
include(${EDITS})
foreach(file IN LISTS abi_files)
  file(READ ${FROM}/${file} text)
  set(edits ${abi_edits})
  while(edits)
    list(POP_FRONT edits edited old new)
    if(NOT edited STREQUAL file)
      continue()
    endif()
    string(REPLACE "<semicolon>" ";" old "${old}")
    string(REPLACE "<semicolon>" ";" new "${new}")
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "ABI fixture ${EDITS}: '${old}' is not in ${file}")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
  endwhile()
  set(copy ${TO}/${file})
  if(EXISTS ${copy})
    file(READ ${copy} was)
    if(was STREQUAL text)
      continue()
    endif()
  endif()
  file(WRITE ${copy} "${text}")
endforeach()
