tolvane_add_test(NAME model_file_test SOURCES model_file_test.cpp LIBS tolvane_models LABELS core)
tolvane_add_test(NAME csv_writer_test SOURCES csv_writer_test.cpp LIBS tolvane_models
  LABELS core threads)
tolvane_add_test(NAME curve_file_test SOURCES curve_file_test.cpp LIBS tolvane_models
  LABELS core threads)
tolvane_add_test(NAME safe_write_test SOURCES safe_write_test.cpp LIBS tolvane_models LABELS core)
tolvane_add_test(NAME save_as_file_test SOURCES save_as_file_test.cpp LIBS tolvane_models
  LABELS core)
