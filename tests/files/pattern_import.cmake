# Tests of the pattern importer: measured patterns converted and appended as a type.
tolvane_add_test(NAME pattern_import_test
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/pattern_import_test.cpp
                 LIBS tolvane_pattern_import LABELS core)
