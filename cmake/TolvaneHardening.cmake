# The flags every program of the project is built with, in one place: the hardening Debian
# builds its own programs with, and what makes two builds of one source give the same bytes.

# Position-independent executables, so that address-space randomisation covers the programs.
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE tolvane_pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(WARNING "The linker cannot make position-independent executables: ${tolvane_pie_output}")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
# The checked string and memory functions need optimisation; a build without it (the
# sanitizer preset) would only get the compiler's warning that they are off.
add_compile_options(
  "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro,-z,now)

# The build folder's name stays out of the debug information, and so out of the build id that
# the stripped programs keep: two build folders of one source give the same programs.
add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# The date of the newest changelog entry stands in for SOURCE_DATE_EPOCH when the builder
# gives none, so that the manual pages' date and the packages' file times are the release's,
# not the day of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TOLVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog tolvane_signoff REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- [^<]*<[^>]*>  " "" tolvane_signoff_date "${tolvane_signoff}")
  execute_process(COMMAND date -u -d "${tolvane_signoff_date}" +%s
    OUTPUT_VARIABLE TOLVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE tolvane_date_status)
  if(NOT tolvane_date_status EQUAL 0 OR NOT TOLVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "Cannot read the date of the newest entry of data/changelog: "
      "\"${tolvane_signoff_date}\"")
  endif()
endif()
