# Directories, base name, single instance and termination signals.
target_sources(tolvane_platform PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/directories.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/directories.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/single_instance.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/single_instance_activation.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/termination_signals.hpp
  ${CMAKE_CURRENT_SOURCE_DIR}/termination_signals.cpp)
target_link_libraries(tolvane_platform PRIVATE ${CMAKE_DL_LIBS})
# The X11 startup id of a second start goes onto the running window through Qt's connection.
find_library(TOLVANE_XCB_LIBRARY xcb)
find_path(TOLVANE_XCB_INCLUDE xcb/xcb.h)
if(TOLVANE_XCB_LIBRARY AND TOLVANE_XCB_INCLUDE)
  target_link_libraries(tolvane_platform PRIVATE ${TOLVANE_XCB_LIBRARY})
  target_compile_definitions(tolvane_platform PRIVATE TOLVANE_HAVE_XCB=1)
endif()
