# The interface's file writers (project file, CSV, PNG, PDF) over the real bridge and the native save
# dialog: a small page built with Vite from export-probe/, packed into the real entry point. Include it
# after the `vestrand` target exists (for instance from this folder's CMakeLists.txt).
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/probe_page.cmake)

vestrand_probe_program(vestrand_export_probe "${CMAKE_CURRENT_LIST_DIR}/export-probe"
  "${CMAKE_SOURCE_DIR}/interface/exchange/*.ts" "${CMAKE_SOURCE_DIR}/interface/state/*.ts"
  "${CMAKE_SOURCE_DIR}/interface/model/*.ts")

add_test(NAME desktop.export
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_export_e2e.sh
          $<TARGET_FILE:vestrand_export_probe> ${CMAKE_CURRENT_BINARY_DIR}/shots)
set_tests_properties(desktop.export PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
