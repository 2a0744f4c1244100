# The antenna pattern file reader.
add_library(tolvane_patterns STATIC ${CMAKE_CURRENT_LIST_DIR}/pattern_file.cpp)
target_link_libraries(tolvane_patterns PUBLIC tolvane_calc)

# Where the shell tools find the pattern file when none is named.
add_library(tolvane_pattern_lookup STATIC ${CMAKE_CURRENT_LIST_DIR}/pattern_lookup.cpp)
target_link_libraries(tolvane_pattern_lookup PUBLIC tolvane_common)
