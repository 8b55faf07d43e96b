# SPDX-License-Identifier: MIT
# What the listing's tests drive and judge it with: the scripted INI library,
# the guarded list buffer and the model of the entry list. The tests and the
# fuzz targets both build them.
set(listing_test_support_sources
  ${CMAKE_CURRENT_LIST_DIR}/scripted_ini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guarded_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_list_model.cpp)
