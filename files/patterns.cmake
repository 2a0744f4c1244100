# The antenna pattern file reader.
add_library(tolvane_patterns STATIC ${CMAKE_CURRENT_LIST_DIR}/pattern_file.cpp)
target_link_libraries(tolvane_patterns PUBLIC tolvane_calc)
