# Tests of the antenna pattern file reader and of the shipped pattern file.
tolvane_add_test(NAME pattern_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pattern_file_test.cpp
                 LIBS tolvane_patterns LABELS core)
tolvane_add_test(NAME pattern_data_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pattern_data_test.cpp
                 LIBS tolvane_patterns LABELS core)

# The shipped file must be exactly what its generator writes.
if(NOT TARGET make_patterns)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)
endif()
add_test(NAME pattern_data_generated
         COMMAND make_patterns --check ${PROJECT_SOURCE_DIR}/data/tolvane.ANT)
set_tests_properties(pattern_data_generated PROPERTIES LABELS core TIMEOUT 60)
tolvane_add_test(NAME pattern_lookup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pattern_lookup_test.cpp
                 LIBS tolvane_pattern_lookup LABELS core)
