# A test-only page built with Vite from a folder of tests/desktop and packed into the real entry point,
# so a desktop test drives the interface's own modules over the real bridge under the real policy.
find_program(NPX npx REQUIRED)
set(vestrand_probe_page_config "${CMAKE_CURRENT_LIST_DIR}/probe-page.vite.config.ts")

# Builds <target>, the real program around the page in <page_dir>; the page is rebuilt when a file of
# <page_dir> or one of the further inputs changes.
function(vestrand_probe_program target page_dir)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}-page")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_assets.cpp")
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false "${page_dir}/*" ${ARGN})
  list(APPEND inputs "${vestrand_probe_page_config}")
  list(FILTER inputs EXCLUDE REGEX "\\.test\\.tsx?$")
  # The page's file names carry content hashes, so the folder is emptied and packed whole each time.
  add_custom_command(OUTPUT "${source}"
    COMMAND ${NPX} --no-install vite build "${page_dir}" -c "${vestrand_probe_page_config}" --outDir "${out}" --emptyOutDir
    COMMAND vestrand_pack_assets assets "${out}" "${source}" vestrand::config embedded_asset_table
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    DEPENDS vestrand_pack_assets ${inputs} "${CMAKE_SOURCE_DIR}/package-lock.json"
    COMMENT "Building the ${target} page"
    VERBATIM)
  add_library(${target}_assets STATIC "${source}")
  target_link_libraries(${target}_assets PUBLIC vestrand_context)
  add_executable(${target} "${CMAKE_SOURCE_DIR}/src/main/main.cpp")
  target_link_libraries(${target} PRIVATE vestrand_core vestrand_gtk_backend vestrand_context ${target}_assets)
endfunction()
