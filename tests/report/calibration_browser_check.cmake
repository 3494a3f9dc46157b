# Opens the page of `torva calibrate` on the example's calibration file in
# headless Chromium and checks that its script drew, per method, measured
# against predicted (the tests and the 1:1 line) and the histogram of the
# ratios, each with as many tests as the summary counts.
#
#   cmake -DTORVA=<torva command> -DEXAMPLES=<examples dir> -DWORK=<scratch folder>
#         -DCHROMIUM=<chromium or empty> -P calibration_browser_check.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CHROMIUM OR NOT EXISTS "${CHROMIUM}")
  message("SKIPPED: chromium not found")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLES}/concrete_square_si" "${EXAMPLES}/steel_pipe_english" DESTINATION "${WORK}")
set(dir "${WORK}/concrete_square_si")
execute_process(COMMAND "${TORVA}" calibrate calibration.json WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "torva calibrate failed (${rc}): ${out}${err}")
endif()
execute_process(COMMAND "${CHROMIUM}" --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions
                        --user-data-dir=${WORK}/profile --virtual-time-budget=5000 --dump-dom "file://${dir}/calibration.html"
                OUTPUT_VARIABLE dom ERROR_QUIET RESULT_VARIABLE rc TIMEOUT 180)
file(REMOVE_RECURSE "${WORK}/profile")
if(NOT rc EQUAL 0 OR NOT dom MATCHES "data-rendered=\"yes\"")
  message(FATAL_ERROR "the calibration page's script did not finish")
endif()
string(REGEX MATCH "data-drawn=\"([^\"]*)\"" m "${dom}")
string(REPLACE "&quot;" "\"" drawn "${CMAKE_MATCH_1}")
file(STRINGS "${dir}/calibration_summary.csv" rows)
list(REMOVE_AT rows 0)
set(want "")
foreach(row IN LISTS rows)
  string(REPLACE "," ";" cells "${row}")
  list(GET cells 0 key)
  list(GET cells 2 n)
  string(APPEND want "{\"id\":\"scatter-${key}\",\"series\":2,\"points\":${n}},")
  string(APPEND want "{\"id\":\"histogram-${key}\",\"series\":1,\"points\":${n}},")
endforeach()
string(REGEX REPLACE ",$" "" want "${want}")
set(want "[${want}]")
if(NOT drawn STREQUAL want)
  message(FATAL_ERROR "charts drawn: ${drawn}\nexpected: ${want}")
endif()
message("calibration page ${dir}/calibration.html: charts as expected")
