tolvane_add_test(NAME directories_test SOURCES directories_test.cpp LIBS tolvane_platform
  LABELS core)
# Needs an event loop for the local socket and the signal pipe; Qt's local sockets stand in
# for copies of the program that use them.
tolvane_add_test(NAME single_instance_test GUI
  SOURCES single_instance_test.cpp termination_signals_test.cpp LIBS tolvane_platform Qt6::Network
  LABELS threads)
