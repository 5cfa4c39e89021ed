# The settings and backups dialogs in the real program with the embedded interface build, under Xvfb.
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
add_test(NAME desktop.backups
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_backups_e2e.sh
          $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots)
set_tests_properties(desktop.backups PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
