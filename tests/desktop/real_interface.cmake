# The real program with the embedded interface build, under Xvfb. Included from this folder's
# CMakeLists.txt, after the `vestrand` target exists.
if(TARGET vestrand)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  find_program(NODE node REQUIRED)
  add_test(NAME desktop.real_interface
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24 -nolisten tcp"
            ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/real_interface_e2e.mjs
            $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots)
  set_tests_properties(desktop.real_interface PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
