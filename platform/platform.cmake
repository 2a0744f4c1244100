# Directories, base name, single instance and termination signals.
target_sources(tolvane_platform PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/directories.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/directories.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/single_instance.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/termination_signals.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/termination_signals.cpp)
target_link_libraries(tolvane_platform PRIVATE ${CMAKE_DL_LIBS})
