# SPDX-License-Identifier: MIT
# The INI layer's sources, for every build that compiles them: the library
# here and the fuzz targets, which build them with their own flags.
set(ini_sources
  ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/section_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/byte_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reasons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/long_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_spans.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf16_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open.cpp)
