# The real program with the embedded interface build, under Xvfb.
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
add_test(NAME desktop.real_interface
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_real_interface_e2e.sh
          $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots $<TARGET_FILE:vestrand_first_frame>)
set_tests_properties(desktop.real_interface PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# The save-and-close flow of the real program, closed as a window manager closes it.
add_test(NAME desktop.save_close
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_save_close_e2e.sh
          $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots $<TARGET_FILE:vestrand_send_close>)
set_tests_properties(desktop.save_close PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# Keys typed while the page is busy stay with the field they were typed into, a click right after them notwithstanding.
add_test(NAME desktop.typing_burst
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_typing_burst_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.typing_burst PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# A key typed in the task panel's description repaints and composites only the text it changed. The limits here are
# for a hung program only: each desktop test waits for the states it needs, which a loaded machine reaches late.
add_test(NAME desktop.key_damage
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_key_damage_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.key_damage PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# Pictures the page drew and dropped (as an export does) leave the web process.
add_test(NAME desktop.dropped_pictures
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_dropped_pictures_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.dropped_pictures PROPERTIES TIMEOUT 180)

# The intro's name step knows whether the window is drawn without a GPU, and there rests without the wave.
add_test(NAME desktop.intro_name_step
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_intro_name_step_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.intro_name_step PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# One program per data folder: a second start on it ends at once and brings the running window forward.
add_test(NAME desktop.one_copy_per_folder
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_one_copy_per_folder_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.one_copy_per_folder PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# The page's process killed: the window loads the interface again, and shows why when it keeps ending.
add_test(NAME desktop.page_process_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_page_process_end_e2e.sh
          $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots $<TARGET_FILE:vestrand_send_close>)
set_tests_properties(desktop.page_process_end PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE)

# The save address takes the page's own saves only: no form, navigation or body the bridge never sends stores anything,
# leaves the application or ends the program.
add_test(NAME desktop.save_address
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_save_address_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.save_address PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# A save that fails while another program holds the database's write lock shows in the open task panel and is
# stored by itself once the lock is gone.
add_test(NAME desktop.save_retry
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_save_retry_e2e.sh $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots)
set_tests_properties(desktop.save_retry PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# Ctrl+Z and the redo keys in text fields are the field's own; silent clients on the program's socket hold no key back.
add_test(NAME desktop.text_field_keys
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_text_field_keys_e2e.sh $<TARGET_FILE:vestrand> $<TARGET_FILE:vestrand_silent_clients>)
set_tests_properties(desktop.text_field_keys PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# The data folder deleted under the running program: the edit shows the failure, the work is kept with "Gem som…",
# and the window closes without saving.
add_test(NAME desktop.lost_database
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_lost_database_e2e.sh $<TARGET_FILE:vestrand> ${CMAKE_CURRENT_BINARY_DIR}/shots)
set_tests_properties(desktop.lost_database PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# Shift+Tab, which X sends as the keysym ISO_Left_Tab, reaches the page as Tab with Shift; an open folder keeps the focus.
add_test(NAME desktop.shift_tab
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_shift_tab_e2e.sh $<TARGET_FILE:vestrand>)
set_tests_properties(desktop.shift_tab PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
