# SPDX-License-Identifier: MIT
# What the listing's tests drive and judge it with: the scripted INI library,
# the guarded list buffer and the model of the entry list. The tests and the
# fuzz targets both build them.
set(listing_test_support_sources
  ${CMAKE_CURRENT_LIST_DIR}/scripted_ini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guarded_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_list_model.cpp)

# The INI layer opened with options and read back through its C API: the
# open wrapper, the value read and the dump that the tests, configparser's
# reader and the fuzz targets share. Each program that links it defines
# contractBroken.
set(ini_reading_sources ${CMAKE_CURRENT_LIST_DIR}/ini_reading.cpp)
