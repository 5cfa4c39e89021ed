# The interface's own persistence client over the real bridge: a small page built with Vite from
# persistence-probe/ around interface/state/persistence.ts, packed into the real entry point. Include
# it after the `vestrand` target exists (for instance from this folder's CMakeLists.txt).
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/probe_page.cmake)

vestrand_probe_program(vestrand_persistence_probe "${CMAKE_CURRENT_LIST_DIR}/persistence-probe"
  "${CMAKE_SOURCE_DIR}/interface/state/*.ts" "${CMAKE_SOURCE_DIR}/interface/model/*.ts")

add_test(NAME desktop.persistence
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/persistence_e2e.sh $<TARGET_FILE:vestrand_persistence_probe>)
set_tests_properties(desktop.persistence PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
