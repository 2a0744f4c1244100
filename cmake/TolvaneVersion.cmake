# The program's version for --version, the AppStream data and the package: one number, the
# project's, in a generated header (target tolvane_version).
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
  ${PROJECT_BINARY_DIR}/generated/tolvane/version.hpp @ONLY)
add_library(tolvane_version INTERFACE)
target_include_directories(tolvane_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
