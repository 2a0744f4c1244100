# The model file, the Save As file and safe replacement of files.
add_library(tolvane_models STATIC
  model_file.cpp
  safe_write.cpp
  save_as_file.cpp)
target_link_libraries(tolvane_models PUBLIC tolvane_calc tolvane_common Qt6::Core)
