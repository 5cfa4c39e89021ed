# Saves whose text holds a lone surrogate, by every door the page has: a small page built from
# save-text-probe/, packed into the real entry point. Include it after the `vestrand` target exists.
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/probe_page.cmake)

vestrand_probe_program(vestrand_save_text_probe "${CMAKE_CURRENT_LIST_DIR}/save-text-probe"
  "${CMAKE_SOURCE_DIR}/interface/state/*.ts" "${CMAKE_SOURCE_DIR}/interface/model/*.ts")

add_test(NAME desktop.save_text
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_save_text_e2e.sh $<TARGET_FILE:vestrand_save_text_probe>)
set_tests_properties(desktop.save_text PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
