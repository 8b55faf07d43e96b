# SPDX-License-Identifier: MIT
# cmake -DPAGE=SOURCE -DOUT=COPY -DVERSION=X.Y.Z -DDATE=YYYY-MM-DD -P configure-page.cmake
# Writes the page that is installed and linted: the source with its .Os and
# .Dd lines made from the project's version and release date, so that what
# ships names the release it came with whatever the source says (the docs
# test holds the source to the same lines, for a reader of the tree).
set(months January February March April May June July August September October
    November December)
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" date "${DATE}")
if(NOT date)
  message(FATAL_ERROR "configure-page: DATE is not YYYY-MM-DD: ${DATE}")
endif()
math(EXPR month "${CMAKE_MATCH_2} - 1")
list(GET months ${month} month)
math(EXPR day "${CMAKE_MATCH_3}") # without its leading zero
file(READ "${PAGE}" text)
string(REGEX REPLACE "\n\\.Dd [^\n]*" "\n.Dd ${month} ${day}, ${CMAKE_MATCH_1}" text "${text}")
string(REGEX REPLACE "\n\\.Os [^\n]*" "\n.Os direrizi ${VERSION}" text "${text}")
file(WRITE "${OUT}" "${text}")
