# The model file, the curve file, the Save As file and safe replacement of files.
add_library(tolvane_models STATIC
  background_close.cpp
  csv_writer.cpp
  curve_file.cpp
  model_file.cpp
  output_places.cpp
  safe_write.cpp
  safe_write_temporaries.cpp
  save_as_file.cpp)
target_link_libraries(tolvane_models PUBLIC tolvane_calc tolvane_common)
