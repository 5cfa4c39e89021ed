# The real program with the embedded interface build, under Xvfb.
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
add_test(NAME desktop.real_interface
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_real_interface_e2e.sh
          $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots)
set_tests_properties(desktop.real_interface PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
