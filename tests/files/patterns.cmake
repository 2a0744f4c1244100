# Tests of the antenna pattern file reader and of the shipped pattern file.
tolvane_add_test(NAME pattern_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pattern_file_test.cpp
                 LIBS tolvane_patterns LABELS core)
