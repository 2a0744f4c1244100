# tolvane_add_test(NAME name SOURCES ... LIBS ... [GUI] [LABELS ...])
# One ctest test per executable. Every test binary uses the shared main, which pins
# the C locale; GUI tests also get a QApplication and the offscreen platform.
function(tolvane_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tolvane_gui_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tolvane_test_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLVANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TOLVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(T_GUI)
    list(APPEND labels gui)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
endfunction()
