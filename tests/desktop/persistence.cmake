# The interface's own persistence client over the real bridge: a small page built with Vite from
# persistence-probe/ around interface/state/persistence.ts, packed into the real entry point. Include
# it after the `vestrand` target exists (for instance from this folder's CMakeLists.txt).
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(NODE node REQUIRED)
find_program(NPX npx REQUIRED)

set(persistence_probe_dir "${CMAKE_CURRENT_LIST_DIR}/persistence-probe")
set(persistence_probe_out "${CMAKE_CURRENT_BINARY_DIR}/persistence-probe")
set(persistence_probe_source "${CMAKE_CURRENT_BINARY_DIR}/persistence_probe_assets.cpp")
file(GLOB_RECURSE persistence_probe_inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false
  "${persistence_probe_dir}/*" "${CMAKE_SOURCE_DIR}/interface/state/*.ts" "${CMAKE_SOURCE_DIR}/interface/model/*.ts")
list(FILTER persistence_probe_inputs EXCLUDE REGEX "\\.test\\.ts$")
# The page's file names carry content hashes, so the folder is emptied and packed whole each time.
add_custom_command(OUTPUT "${persistence_probe_source}"
  COMMAND ${NPX} --no-install vite build -c "${persistence_probe_dir}/vite.config.ts"
          --outDir "${persistence_probe_out}" --emptyOutDir
  COMMAND vestrand_pack_assets assets "${persistence_probe_out}" "${persistence_probe_source}"
          vestrand::config embedded_asset_table
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  DEPENDS vestrand_pack_assets ${persistence_probe_inputs} "${CMAKE_SOURCE_DIR}/package-lock.json"
  COMMENT "Building the persistence probe page"
  VERBATIM)
add_library(vestrand_persistence_probe_assets STATIC "${persistence_probe_source}")
target_link_libraries(vestrand_persistence_probe_assets PUBLIC vestrand_context)

add_executable(vestrand_persistence_probe "${CMAKE_SOURCE_DIR}/src/main/main.cpp")
target_link_libraries(vestrand_persistence_probe PRIVATE
  vestrand_core vestrand_gtk_backend vestrand_context vestrand_persistence_probe_assets)

add_test(NAME desktop.persistence
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/persistence_e2e.sh $<TARGET_FILE:vestrand_persistence_probe>)
set_tests_properties(desktop.persistence PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
