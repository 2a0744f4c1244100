# Measured patterns converted into pattern-file types and appended to a pattern file.
add_library(tolvane_pattern_import STATIC ${CMAKE_CURRENT_LIST_DIR}/pattern_import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pattern_append.cpp)
target_link_libraries(tolvane_pattern_import PUBLIC tolvane_patterns tolvane_models
  tolvane_common)
