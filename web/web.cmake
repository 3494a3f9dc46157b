# The engine as one self-contained WebAssembly module (torva.js, the binary
# inside it, so the page also runs from file://) and the static page around it
# in ${CMAKE_BINARY_DIR}/web. Included by CMakeLists.txt in an emscripten build.
set(TORVA_WEB_OUT ${CMAKE_BINARY_DIR}/web)

add_executable(torva_wasm ${PROJECT_SOURCE_DIR}/web/module.cpp)
target_link_libraries(torva_wasm PRIVATE torva_obj)
set_target_properties(torva_wasm PROPERTIES OUTPUT_NAME torva SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${TORVA_WEB_OUT}
                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/module-api.js)
# Debian's emscripten runs its JavaScript tools with the system node, which
# finds Debian's node modules (acorn) only through NODE_PATH.
set_target_properties(torva_wasm PROPERTIES CXX_LINKER_LAUNCHER
                      "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")
target_link_options(torva_wasm PRIVATE
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=TorvaModule -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_malloc,_free,_torva_web_run,_torva_web_set_design,_torva_web_set_srd,_torva_web_output,_torva_web_output_size,_torva_web_read_limit,_torva_web_version
  --post-js=${PROJECT_SOURCE_DIR}/web/module-api.js)

# The page: its own files, the report script and styles shared with the HTML
# report, Chart.js from Debian's libjs-chart.js and the examples.
find_file(TORVA_CHART_JS chart.min.js PATHS /usr/share/javascript/chart.js NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TORVA_HTML_DIR ${PROJECT_SOURCE_DIR}/src/report/html)
file(GLOB TORVA_WEB_EXAMPLE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*/job.in
     ${PROJECT_SOURCE_DIR}/examples/*/job.cpt)
set(TORVA_WEB_PAGE_FILES index.html page.css page.js form.js)
list(TRANSFORM TORVA_WEB_PAGE_FILES PREPEND ${PROJECT_SOURCE_DIR}/web/ OUTPUT_VARIABLE TORVA_WEB_SOURCES)
add_custom_command(OUTPUT ${TORVA_WEB_OUT}/index.html ${TORVA_WEB_OUT}/examples.js
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DOUT=${TORVA_WEB_OUT} -DCHART_JS=${TORVA_CHART_JS}
          -DREPORT_DIR=${TORVA_HTML_DIR} -P ${PROJECT_SOURCE_DIR}/web/assemble.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/web/assemble.cmake ${TORVA_WEB_SOURCES} ${TORVA_WEB_EXAMPLE_FILES}
          ${TORVA_CHART_JS} ${TORVA_HTML_DIR}/report.js ${TORVA_HTML_DIR}/report.css
  COMMENT "Assembling the web page"
  VERBATIM)
add_custom_target(torva_web ALL DEPENDS ${TORVA_WEB_OUT}/index.html ${TORVA_WEB_OUT}/examples.js torva_wasm)
