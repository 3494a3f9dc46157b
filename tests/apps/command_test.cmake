# The torva command end to end: run with JSON and CSV, check, exit codes, and
# nothing left under the JSON or CSV names when a run stops.
#   cmake -DTORVA=<command> -DEXAMPLES=<examples dir> -DWORK=<scratch dir> -P command_test.cmake
cmake_policy(SET CMP0054 NEW)  # a quoted word in if() is a word, never a variable
function(expect_exit code)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${WORK} TIMEOUT 120)
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${code}\nstdout: ${out}\nstderr: ${err}")
  endif()
  set(last_err "${err}" PARENT_SCOPE)
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

function(expect_in text what)
  string(FIND "${text}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${what}' in:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${EXAMPLES}/concrete_square_si/job.in ${EXAMPLES}/concrete_square_si/job.cpt DESTINATION ${WORK})

# A complete run: every table of the JSON document and one CSV file per table.
expect_exit(0 ${TORVA} run job.in --json out/job.json --csv csv)
foreach(f job.out job.plt out/job.json csv/capacity.csv csv/driven_capacity.csv csv/load_settlement.csv csv/load_distribution.csv
          csv/tz_curves.csv csv/tip_curve.csv csv/tz_listing.csv)
  if(NOT EXISTS ${WORK}/${f})
    message(FATAL_ERROR "torva run wrote no ${f}")
  endif()
endforeach()
file(READ ${WORK}/out/job.json json)
string(JSON nmethods LENGTH "${json}" methods)
string(JSON nrows LENGTH "${json}" load_settlement)
string(JSON unit GET "${json}" units ultimate)
if(NOT nmethods EQUAL 4 OR NOT nrows EQUAL 13 OR NOT unit STREQUAL "kN")
  message(FATAL_ERROR "JSON: ${nmethods} methods, ${nrows} settlement rows, ultimate in '${unit}'")
endif()
file(STRINGS ${WORK}/csv/load_settlement.csv rows)
list(LENGTH rows n)
list(GET rows 0 header)
if(NOT n EQUAL 14)
  message(FATAL_ERROR "load_settlement.csv has ${n} lines, expected a header and 13 rows")
endif()
expect_in("${header}" "top_load [kN]")
file(GLOB leftovers ${WORK}/out/*.tmp-* ${WORK}/csv/*.tmp-*)
if(leftovers)
  message(FATAL_ERROR "temporary files left: ${leftovers}")
endif()

expect_exit(0 ${TORVA} check job.in)
expect_exit(0 ${TORVA} --version)
expect_exit(0 ${TORVA} run --help)
expect_exit(2 ${TORVA} run)
expect_exit(2 ${TORVA} run job.in --no-such-option)
expect_exit(2 ${TORVA} frobnicate)

# Bad input: one message naming file, record and item; exit 1; no JSON or CSV.
file(STRINGS ${WORK}/job.in lines)
list(GET lines 3 rec4)
string(REGEX REPLACE "^([0-9]+) +([0-9]+) +[0-9]+" "\\1 \\2 1" bad4 "${rec4}")
list(REMOVE_AT lines 3)
list(INSERT lines 3 "${bad4}")
list(JOIN lines "\n" text)
file(WRITE ${WORK}/bad.in "${text}\n")
expect_exit(1 ${TORVA} check bad.in)
expect_in("${last_err}" "record 4, item NSOIL")
expect_exit(1 ${TORVA} run bad.in --json bad.json --csv badcsv)
expect_in("${last_err}" "record 4, item NSOIL")
if(EXISTS ${WORK}/bad.json OR EXISTS ${WORK}/badcsv/capacity.csv)
  message(FATAL_ERROR "a stopped run left JSON or CSV behind")
endif()
expect_exit(1 ${TORVA} run missing.in)
expect_in("${last_err}" "missing.in")
expect_exit(1 ${TORVA} check job.in --cpt missing.cpt)
expect_in("${last_err}" "missing.cpt")

# Soundings: torva cpt import writes the table with a summary on stderr; run
# and check take a sounding as --cpt; a forced format and a missing test choice
# are refused with the place named.
get_filename_component(cpt_data ${EXAMPLES}/../tests/cpt/data ABSOLUTE)
file(COPY ${cpt_data}/two_tests.ags ${cpt_data}/sounding.gef ${cpt_data}/english_units_row.csv DESTINATION ${WORK})
expect_exit(0 ${TORVA} cpt import two_tests.ags --test CPT02 -o ags.cpt)
expect_in("${last_err}" "AGS4 sounding CPT02/1")
expect_in("${last_err}" "2 readings read, 0 void and 0 negative dropped, 2 kept as 2 rows")
file(READ ${WORK}/ags.cpt table)
if(NOT table STREQUAL "0 2\n0.5 5000\n1 6000\n")
  message(FATAL_ERROR "ags.cpt holds:\n${table}")
endif()
expect_exit(0 ${TORVA} cpt import english_units_row.csv --units English -o en.cpt)
expect_in("${last_err}" "converted to ft and psf")
file(STRINGS ${WORK}/en.cpt en_rows)
list(GET en_rows 1 en_first)
if(NOT en_first MATCHES "^3\\.2808[0-9]* (19999\\.9|20000\\.0)")
  message(FATAL_ERROR "en.cpt: first row '${en_first}', expected 3.28084 ft and 20000 psf")
endif()
expect_exit(1 ${TORVA} cpt import two_tests.ags -o both.cpt)
expect_in("${last_err}" "2 tests (CPT01/1, CPT02/1); choose one with --test")
expect_exit(1 ${TORVA} cpt import two_tests.ags --test CPT02 -o two_tests.ags)
expect_exit(1 ${TORVA} cpt import job.cpt -o again.cpt)
expect_in("${last_err}" "already a CPT table")
expect_exit(2 ${TORVA} cpt import two_tests.ags --units metric -o x.cpt)
expect_exit(0 ${TORVA} run job.in --cpt sounding.gef)
expect_in("${last_err}" "GEF sounding CPT-A1")
expect_exit(1 ${TORVA} check job.in --cpt sounding.gef --cpt-format csv)
expect_in("${last_err}" "sounding.gef, line 1")
expect_exit(0 ${TORVA} check job.in --cpt two_tests.ags --test CPT01)
expect_in("${last_err}" "the sounding stops at 1.50 m")
# A sounding is never misread in silence: decimal commas in a comma-separated
# file, a reading that would overflow once converted, a source that never ends.
file(WRITE ${WORK}/decimal_commas.csv "Depth (m),qc (MPa)\n0,02,1,01\n")
expect_exit(1 ${TORVA} check job.in --cpt decimal_commas.csv)
expect_in("${last_err}" "decimal_commas.csv, line 2: the row has 4 fields; the header (line 1) has 2")
expect_in("${last_err}" "need ';' between the fields")
file(WRITE ${WORK}/huge.csv "Depth (m),qc (MPa)\n1.0,1e307\n")
expect_exit(1 ${TORVA} cpt import huge.csv -o huge.cpt)
expect_in("${last_err}" "huge.csv, line 2, column 5: '1e307' MPa is too large a number to convert")
if(EXISTS ${WORK}/huge.cpt)
  message(FATAL_ERROR "cpt import wrote a table of a value that overflows")
endif()
if(EXISTS /dev/zero)
  expect_exit(1 ${TORVA} cpt import /dev/zero -o zero.cpt)
  expect_in("${last_err}" "/dev/zero, line 1: the line is longer than 65536 characters")
endif()
# A sounding is taken wherever a CPT data file is: convert keeps it in the JSON
# input, whose run draws it (sleeve friction kept); a study names its test.
expect_exit(0 ${TORVA} convert job.in --cpt sounding.gef --to json -o gef.json)
expect_exit(0 ${TORVA} run gef.json --json gef-results.json)
file(READ ${WORK}/gef-results.json gef_results)
string(JSON n_fs LENGTH "${gef_results}" cpt sleeve_friction)
string(JSON gef_source GET "${gef_results}" cpt source)
if(NOT n_fs EQUAL 4 OR NOT gef_source STREQUAL "GEF")
  message(FATAL_ERROR "a run of the JSON input of a GEF sounding: source '${gef_source}', ${n_fs} sleeve friction readings")
endif()
file(WRITE ${WORK}/ags-study.json
     "{\"kind\": \"grid\", \"base\": \"job.in\", \"cpt\": \"two_tests.ags\", \"cpt_format\": \"ags4\",
      \"cpt_test\": \"CPT02\", \"parameters\": [{\"item\": \"TL\", \"values\": [20]}]}")
expect_exit(0 ${TORVA} study ags-study.json)
if(EXISTS /dev/zero)
  expect_exit(1 ${TORVA} convert gef.json --cpt /dev/zero --to in -o zero.in)
  expect_in("${last_err}" "CPT data file /dev/zero")
endif()
# A plain table longer than 1000 rows: refused by its count, with the way to give it.
set(long "0 1001\n")
foreach(i RANGE 1 1001)
  string(APPEND long "${i} 1000\n")
endforeach()
file(WRITE ${WORK}/long.cpt "${long}")
expect_exit(1 ${TORVA} check job.in --cpt long.cpt)
expect_in("${last_err}" "item NCPT: the value 1001")
expect_in("${last_err}" "torva cpt import")
string(FIND "${last_err}" "internal error" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "check of a long table: ${last_err}")
endif()

# Every output passes one guard before anything runs: none may replace an
# input, names.dat or another output of the run (links and .. followed).
file(MAKE_DIRECTORY ${WORK}/sub)
file(COPY ${WORK}/job.in DESTINATION ${WORK}/sub)
file(RENAME ${WORK}/sub/job.in ${WORK}/page.html)
file(WRITE ${WORK}/names.dat "control\n")
file(READ ${WORK}/job.out report_before)
file(WRITE ${WORK}/ro.json "kept")
file(CHMOD ${WORK}/ro.json PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
foreach(case "--json;job.in;input data file" "--json;sub/../job.cpt;CPT data file" "--json;ro.json;is read-only"
             "--json;/proc/self/oom_score_adj;own descriptors"
             "--html;job.out;are both 'job.out'" "--csv;.;are both"
             "--json;names.dat;names.dat" "--json;sub;is a directory" "--report;job.plt;are both")
  list(GET case 0 option)
  list(GET case 1 name)
  list(GET case 2 word)
  set(extra "")
  if(option STREQUAL "--csv")
    set(extra --json capacity.csv)
  endif()
  expect_exit(1 ${TORVA} run job.in ${option} ${name} ${extra})
  expect_in("${last_err}" "${word}")
endforeach()
expect_exit(1 ${TORVA} html page.html)
expect_in("${last_err}" "the HTML report 'page.html' is the input data file")
file(READ ${WORK}/job.out report_after)
file(READ ${WORK}/names.dat control_after)
file(READ ${WORK}/ro.json ro_after)
if(NOT report_after STREQUAL report_before OR NOT control_after STREQUAL "control\n" OR NOT ro_after STREQUAL "kept")
  message(FATAL_ERROR "a refused run changed the report or names.dat")
endif()
file(REMOVE ${WORK}/names.dat)
foreach(f job.in job.cpt page.html)
  if(NOT EXISTS ${WORK}/${f})
    message(FATAL_ERROR "a refused run removed ${f}")
  endif()
endforeach()
file(SIZE ${WORK}/job.in size_in)
file(SIZE ${WORK}/page.html size_page)
if(NOT size_in EQUAL size_page)
  message(FATAL_ERROR "torva html replaced its own input page.html")
endif()

# The HTML page holds the report text the run produced, whatever the report
# file is: a device that gives nothing back, or one that never ends.
foreach(device /dev/null /dev/zero)
  if(EXISTS ${device})
    expect_exit(0 ${TORVA} run job.in --report ${device} --html device.html)
    file(READ ${WORK}/device.html page)
    expect_in("${page}" "LOAD VERSUS SETTLEMENT CURVE")
  endif()
endforeach()
file(GLOB leftovers ${WORK}/*.tmp-* ${WORK}/sub/*.tmp-*)
if(leftovers)
  message(FATAL_ERROR "temporary files left: ${leftovers}")
endif()

# The soil resistance to driving: srd.csv beside the other tables and a JSON
# section; refused without an output that carries it, or with a factor out of range.
expect_exit(0 ${TORVA} run job.in --srd --csv srdcsv --json srd.json)
file(STRINGS ${WORK}/srdcsv/srd.csv srd_rows)
list(GET srd_rows 0 srd_header)
expect_in("${srd_header}" "governing [kN]")
file(READ ${WORK}/srd.json srd_json)
string(JSON srd_upper GET "${srd_json}" srd upper_factor)
if(NOT srd_upper EQUAL 1.25)
  message(FATAL_ERROR "JSON srd.upper_factor is '${srd_upper}', expected 1.25")
endif()
expect_exit(1 ${TORVA} run job.in --srd)
expect_in("${last_err}" "--srd: the soil resistance to driving is written into")
expect_exit(1 ${TORVA} run job.in --srd --json srd2.json --srd-upper-factor 0.5)
expect_in("${last_err}" "upper-bound factor 0.50 is outside the allowed range: 1 to 10")
if(EXISTS ${WORK}/srd2.json)
  message(FATAL_ERROR "a refused --srd run wrote srd2.json")
endif()

# convert never replaces a file it read, nor the results of a run: its JSON goes
# to JOB.input.json by default, and a file that is not a JSON input is refused
# with the way to another name. A refused conversion writes nothing.
file(COPY_FILE ${WORK}/out/job.json ${WORK}/job.json)
file(READ ${WORK}/job.json results_before)
file(READ ${WORK}/job.cpt cpt_before)
foreach(case "1;convert job.in --to json -o job.cpt;the JSON input 'job.cpt' is the CPT data file"
             "1;convert job.in --to json -o job.json;'job.json' exists and is not a JSON input"
             "1;convert job.in --to in -o job.cpt;the input data file 'job.cpt' is the CPT data file"
             "0;convert job.in --to json;torva: input job.input.json"
             "0;convert job.in --to json;torva: input job.input.json"
             "1;convert job.input.json --to json -o job.input.json;is the JSON input")
  list(GET case 0 code)
  list(GET case 1 args)
  list(GET case 2 word)
  separate_arguments(args)
  expect_exit(${code} ${TORVA} ${args})
  expect_in("${last_err}" "${word}")
endforeach()
file(READ ${WORK}/job.json results_after)
file(READ ${WORK}/job.cpt cpt_after)
file(READ ${WORK}/job.input.json converted)
string(JSON format GET "${converted}" format)
if(NOT results_after STREQUAL results_before OR NOT cpt_after STREQUAL cpt_before
   OR NOT format STREQUAL "torva-input")
  message(FATAL_ERROR "convert replaced the results, the CPT data file, or wrote when refused")
endif()

# A study that will be refused writes nothing: its kept case files are claimed
# as one pattern (out_cases/caseN.out and .plt) before any case runs, refused
# when one of them can be an input (the CPT data file, a link to the base).
file(READ ${WORK}/job.in base_before)
foreach(case "cpt;out_cases/case1.plt;would replace the CPT data file"
             "link;out_cases/case0.out;would replace the base input"
             "file;out_cases;is not a directory")
  list(GET case 0 kind)
  list(GET case 1 name)
  list(GET case 2 word)
  file(REMOVE_RECURSE ${WORK}/out_cases)
  set(cpt "job.cpt")
  if(kind STREQUAL "cpt")
    file(MAKE_DIRECTORY ${WORK}/out_cases)
    file(COPY_FILE ${WORK}/job.cpt ${WORK}/${name})
    set(cpt "${name}")
  elseif(kind STREQUAL "link")
    file(MAKE_DIRECTORY ${WORK}/out_cases)
    file(CREATE_LINK ../job.in ${WORK}/${name} SYMBOLIC)
  else()
    file(WRITE ${WORK}/${name} "a file")
  endif()
  file(WRITE ${WORK}/grid.json "{\"kind\": \"grid\", \"base\": \"job.in\", \"cpt\": \"${cpt}\", \"keep_files\": true,
    \"parameters\": [{\"item\": \"TL\", \"values\": [1, 1.05, 1.1], \"factor\": true}]}")
  expect_exit(1 ${TORVA} study grid.json -o out --jobs 2)
  expect_in("${last_err}" "${word}")
  file(GLOB written ${WORK}/out.* ${WORK}/out_cases/case*)
  list(REMOVE_ITEM written ${WORK}/${name})
  file(READ ${WORK}/job.in base_after)
  if(written OR NOT base_after STREQUAL base_before)
    message(FATAL_ERROR "a refused study wrote ${written} or changed its base")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/out_cases)
expect_exit(0 ${TORVA} study grid.json -o out --jobs 2)
foreach(f out.csv out.html out_cases/case0.out out_cases/case2.plt)
  if(NOT EXISTS ${WORK}/${f})
    message(FATAL_ERROR "the study wrote no ${f}")
  endif()
endforeach()

# A run stopped by a catchable signal while its outputs wait under temporary
# names leaves no temporary and keeps the old files whole; a file-size limit
# fails the write with a message instead of ending the run (stopped_run.py).
find_program(PYTHON3 python3)
if(PYTHON3)
  foreach(sig TERM HUP INT XFSZ)
    execute_process(COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/stopped_run.py ${TORVA} ${WORK} ${sig}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 400)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "a run stopped by SIG${sig}: ${out}${err}")
    endif()
  endforeach()
endif()

# The pipe of the docs: an output named /dev/stdout is the only thing on
# standard output (what was written is said on stderr), so a JSON reader at the
# other end of the pipe takes it whole. One row per command that names outputs.
find_program(JSON_READER jq)
set(reader ${JSON_READER} .)
if(NOT JSON_READER)
  set(reader python3 -m json.tool)
endif()
foreach(case "run job.in --json /dev/stdout;json;torva: report job.out, plot data job.plt, JSON /dev/stdout"
             "convert job.in --to json -o /dev/stdout;json;torva: input /dev/stdout"
             "cpt import two_tests.ags --test CPT02 -o /dev/stdout;0 2\n0.5 5000\n1 6000\n;torva: CPT data file /dev/stdout")
  list(GET case 0 args)
  list(GET case 1 expect)
  list(GET case 2 said)
  separate_arguments(args)
  if(expect MATCHES "^json$")
    execute_process(COMMAND ${TORVA} ${args} COMMAND ${reader} RESULTS_VARIABLE rcs OUTPUT_VARIABLE piped
                    ERROR_VARIABLE err WORKING_DIRECTORY ${WORK} TIMEOUT 120)
  else()
    execute_process(COMMAND ${TORVA} ${args} RESULTS_VARIABLE rcs OUTPUT_VARIABLE piped ERROR_VARIABLE err
                    WORKING_DIRECTORY ${WORK} TIMEOUT 120)
    if(NOT piped STREQUAL expect)
      message(FATAL_ERROR "torva ${args}: standard output holds\n${piped}")
    endif()
  endif()
  foreach(rc IN LISTS rcs)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "torva ${args} piped: exit codes ${rcs}\nstdout: ${piped}\nstderr: ${err}")
    endif()
  endforeach()
  expect_in("${err}" "${said}")
endforeach()

# Design options are checked as input items are, before anything is
# analysed: each refusal names the option with readable bounds, and no report
# is written.
file(REMOVE ${WORK}/job.out)
foreach(case "--design-load;300;--safety-factor;nan;--safety-factor nan: give a finite number"
             "--design-load;300;--resistance-factor;1.5;--resistance-factor 1.5: a resistance factor lies in (0, 1"
             "--design-load;300;--safety-factor;0.9;--safety-factor 0.9: a safety factor is 1 or more"
             "--design-load;inf;--safety-factor;2;--design-load inf: give a finite number"
             "--design-load=-5;--safety-factor;2;--design-load -5: give a value greater than 0"
             "--design-load;0;--resistance-factor;0.5;--design-load 0: give a value greater than 0"
             "--safety-factor;2;--safety-factor needs --design-load"
             "--design-load;300;--design-load 300 needs --safety-factor or --resistance-factor"
             "--at;19.6;--at 19.6: outside the embedded pile (penetrations 0 to 19.5 m)"
             "--at;nan;--at nan: give a finite penetration")
  list(POP_BACK case word)
  expect_exit(1 ${TORVA} run job.in ${case})
  expect_in("${last_err}" "${word}")
  if(EXISTS ${WORK}/job.out)
    message(FATAL_ERROR "run ${case} was analysed before its design options were refused")
  endif()
endforeach()
expect_exit(0 ${TORVA} run job.in --summary --at 19.5 --design-load 300 --resistance-factor 1)
# LRFD-factored capacities hold their resistance factors: a design load alone is checked against them.
file(READ ${WORK}/job.in job_text)
string(REPLACE " 0.0 0.0 1.0 1.0 0.0 0.0 0.0" " 0.0 0.0 0.8 0.8 0.0 0.0 0.0" lrfd_text "${job_text}")
file(WRITE ${WORK}/lrfd.in "${lrfd_text}")
expect_exit(0 ${TORVA} run lrfd.in --cpt job.cpt --summary --design-load 300)
expect_in("${last_out}" "factored resistances")

# A JSON input says what it does not use: an unknown key with the nearest
# known name, a repeated key; a Latin-1 title cannot become JSON.
expect_exit(0 ${TORVA} convert job.in --to json -o plain.json)
file(READ ${WORK}/plain.json plain)
string(REPLACE "\"TL\": 20.0," "\"TL\": 20.0, \"TLL\": 3," typo "${plain}")
file(WRITE ${WORK}/typo.json "${typo}")
expect_exit(1 ${TORVA} run typo.json)
expect_in("${last_err}" "input file typo.json: unknown item \"TLL\" (did you mean \"TL\"?)")
string(REPLACE "\"TL\": 20.0," "\"TL\": 20.0, \"TL\": 3," twice "${plain}")
file(WRITE ${WORK}/twice.json "${twice}")
expect_exit(1 ${TORVA} check twice.json)
expect_in("${last_err}" "input file twice.json: \"TL\" is given twice")
string(ASCII 233 e_acute)
file(READ ${WORK}/job.in job_text)
string(FIND "${job_text}" "\n" first_end)
string(SUBSTRING "${job_text}" ${first_end} -1 rest)
set(latin "CAF${e_acute} PILE${rest}")
file(WRITE ${WORK}/latin.in "${latin}")
expect_exit(1 ${TORVA} convert latin.in --to json -o latin.json)
expect_in("${last_err}" "input data file latin.in, record 1, item TITLE: character 4 is not UTF-8")
if(EXISTS ${WORK}/latin.json)
  message(FATAL_ERROR "convert wrote latin.json after refusing it")
endif()

# Studies: a repeated or unknown key and a value of the wrong type are refused
# naming it; a soil-column range holding no soil point is refused by check
# and study; a refused case names its index, values and the base file's
# record and item; the count of cases has a ceiling, memory does not grow
# with it, and SIGTERM keeps the finished rows.
foreach(case "{\"kind\": \"grid\", \"base\": \"job.in\", \"parameters\": [{\"item\": \"TL\", \"values\": [20], \"values\": [19]}]}|parameters[0]: \"values\" is given twice"
             "{\"kind\": \"grid\", \"base\": \"job.in\", \"parameters\": [{\"item\": \"TL\", \"valeus\": [20]}]}|parameters[0]: unknown item \"valeus\" (did you mean \"values\"?)"
             "{\"kind\": \"grid\", \"base\": \"job.in\", \"parameters\": [{\"item\": \"TL\", \"values\": [1], \"factor\": \"yes\"}]}|parameters[0]: \"factor\" must be true or false"
             "{\"kind\": \"grid\", \"base\": \"job.in\",\n \"description\": \"caf${e_acute}\", \"parameters\": []}|line 2: holds bytes that are not UTF-8"
             "{\"kind\": \"grid\", \"base\": \"job.in\", \"parameters\": [{\"item\": \"TL\", \"from\": -1e308, \"to\": 1e308, \"count\": 3}]}|parameters[0]: the range from -1e+308 to 1e+308 is wider than a number can hold"
             "{\"kind\": \"monte_carlo\", \"base\": \"job.in\", \"samples\": 1000000001, \"seed\": 1, \"parameters\": [{\"item\": \"TL\", \"distribution\": \"uniform\", \"lower\": 15, \"upper\": 20}]}|\"samples\" must be a whole number from 1 to 1000000000")
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} study_text)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 word)
  file(WRITE ${WORK}/bad_study.json "${study_text}")
  expect_exit(1 ${TORVA} study bad_study.json)
  expect_in("${last_err}" "study file bad_study.json: ${word}")
endforeach()
file(WRITE ${WORK}/soil.json "{\"kind\": \"grid\", \"base\": \"job.in\", \"parameters\": [{\"soil_column\": \"su\", \"from_depth\": 40, \"to_depth\": 50, \"values\": [10, 20]}]}")
foreach(command check study)
  expect_exit(1 ${TORVA} ${command} soil.json)
  expect_in("${last_err}" "study file soil.json: parameters[0]: no soil data point of the base input lies from depth 40 to 50")
endforeach()
file(WRITE ${WORK}/psl.json "{\"kind\": \"grid\", \"base\": \"job.in\", \"parameters\": [{\"item\": \"PSL\", \"values\": [0.5, 30]}]}")
expect_exit(0 ${TORVA} check psl.json)
expect_exit(0 ${TORVA} study psl.json)
file(READ ${WORK}/psl.csv rows)
expect_in("${rows}" "input data file job.in (study case 1: PSL = 30), record 5, item TL")
string(FIND "${rows}" "case1.in" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a refused case names a file the user never had:\n${rows}")
endif()
file(WRITE ${WORK}/many.json "{\"kind\": \"monte_carlo\", \"base\": \"job.in\", \"samples\": 1000000000, \"seed\": 3, \"parameters\": [{\"item\": \"TL\", \"distribution\": \"uniform\", \"lower\": 15, \"upper\": 20}]}")
execute_process(COMMAND sh -c "${TORVA} study many.json --jobs 2 & p=$!; sleep 2; kill -TERM $p; wait $p; echo exit=$?"
                WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
expect_in("${out}" "exit=143")
expect_in("${err}" "the finished rows are written")
file(STRINGS ${WORK}/many.csv many_rows LIMIT_COUNT 3)
list(LENGTH many_rows n)
if(n LESS 3)
  message(FATAL_ERROR "SIGTERM kept ${n} lines of many.csv:\n${out}\n${err}")
endif()
# A static load test beside the run: its tables in the CSV folder and the
# JSON; check validates the file; a bad file refused before any output, naming
# file, line and column; a CSV folder holding the load test's name refused.
file(COPY ${EXAMPLES}/concrete_square_si/load_test.csv DESTINATION ${WORK})
expect_exit(0 ${TORVA} run job.in --load-test load_test.csv --json lt/job.json --csv lt)
foreach(f load_test_readings.csv load_test_interpretations.csv load_test_comparison.csv)
  if(NOT EXISTS ${WORK}/lt/${f})
    message(FATAL_ERROR "torva run --load-test wrote no ${f}")
  endif()
endforeach()
expect_in("${last_err}" "measured / predicted")
file(READ ${WORK}/lt/job.json json)
string(JSON ninterp LENGTH "${json}" load_test interpretations)
if(NOT ninterp EQUAL 5)
  message(FATAL_ERROR "the JSON holds ${ninterp} interpretations of the load test")
endif()
expect_exit(0 ${TORVA} check job.in --load-test load_test.csv)
file(WRITE ${WORK}/bad_test.csv "Load (kN),Head movement (mm)\n0,0\n100,1.0\n200,0.8\n300,2\n400,3\n")
expect_exit(1 ${TORVA} run job.in --load-test bad_test.csv --json bad/job.json)
expect_in("${last_err}" "bad_test.csv, line 4, column 5: the head movement goes backwards on first loading")
if(EXISTS ${WORK}/bad/job.json)
  message(FATAL_ERROR "a refused load test left a JSON file")
endif()
expect_exit(1 ${TORVA} check job.in --load-test bad_test.csv)
expect_in("${last_err}" "bad_test.csv, line 4, column 5")
expect_exit(1 ${TORVA} run job.in --load-test missing.csv)
expect_in("${last_err}" "missing.csv: cannot be opened")
expect_exit(1 ${TORVA} run job.in --load-test load_test.csv --fit-first 9 --fit-last 20)
expect_in("${last_err}" "not within the 12 points of first loading")
expect_exit(1 ${TORVA} run job.in --load-test load_test.csv --decourt-first 11)
expect_in("${last_err}" "too few points for a fit: 2 loaded points among points 11 to 12 of first loading (Decourt)")
expect_exit(1 ${TORVA} run job.in --load-test load_test.csv --json load_test.csv)
expect_in("${last_err}" "load-test file")

# Calibration over load tests: the example's cases and a refused one (a bad
# load-test file) that is a row with its message; the outputs written
# together; a calibration file with a bad item refused naming it.
file(MAKE_DIRECTORY ${WORK}/cal)
file(WRITE ${WORK}/cal/cal.json "{\"interpretation\": \"chin\", \"cases\": [
  {\"name\": \"good\", \"input\": \"../job.in\", \"load_test\": \"../load_test.csv\"},
  {\"name\": \"bad\", \"input\": \"../job.in\", \"load_test\": \"../bad_test.csv\"},
  {\"name\": \"good again\", \"input\": \"../job.in\", \"load_test\": \"../load_test.csv\", \"davisson_offset\": 4}]}")
expect_exit(0 ${TORVA} calibrate cal/cal.json --jobs 2)
expect_in("${last_err}" "case bad: ")
foreach(f cal_cases.csv cal_summary.csv cal.html)
  if(NOT EXISTS ${WORK}/cal/${f})
    message(FATAL_ERROR "torva calibrate wrote no ${f}")
  endif()
endforeach()
file(STRINGS ${WORK}/cal/cal_cases.csv rows)
list(GET rows 2 bad_row)
expect_in("${bad_row}" "refused")
expect_in("${bad_row}" "bad_test.csv, line 4, column 5: the head movement goes backwards")
file(STRINGS ${WORK}/cal/cal_summary.csv rows)
list(GET rows 0 header)
list(GET rows 1 first)
expect_in("${header}" "phi_beta_2.33,phi_beta_3")
expect_in("${first}" "fhwa,\"FHWA\",2,")
file(WRITE ${WORK}/cal/bad.json "{\"interpretation\": \"guess\", \"cases\": []}")
expect_exit(1 ${TORVA} calibrate cal/bad.json)
expect_in("${last_err}" "item interpretation: 'guess' is none of")
file(WRITE ${WORK}/cal/bad.json "{\"cases\": [{\"input\": \"../job.in\"}]}")
expect_exit(1 ${TORVA} calibrate cal/bad.json)
expect_in("${last_err}" "item cases[0].load_test: missing")
# An output that would overwrite an input of a case is refused before any case runs.
file(COPY_FILE ${WORK}/load_test.csv ${WORK}/cal/x_cases.csv)
file(WRITE ${WORK}/cal/x.json "{\"cases\": [{\"input\": \"../job.in\", \"load_test\": \"x_cases.csv\"}]}")
expect_exit(1 ${TORVA} calibrate cal/x.json)
expect_in("${last_err}" "load-test file of case x_cases")
# The design summary goes to standard output (standard error when an output is
# standard output); an --at between printed rows is refused before any output
# is written; torva html takes the same design options.
file(REMOVE ${WORK}/job.html)
expect_exit(0 ${TORVA} run job.in --summary --design-load 300 --safety-factor 2.5 --at 10)
expect_in("${last_out}" "governing (lowest): USACE, pass")
expect_in("${last_out}" "required ultimate capacity 750.0 kN, held at every printed penetration from:")
expect_exit(0 ${TORVA} run job.in --summary --json /dev/stdout)
expect_in("${last_err}" "Design summary (ultimate capacities, of the pile driven to each penetration)")
expect_exit(2 ${TORVA} run job.in --at 10.5 --json at.json --html at.html)
expect_in("${last_err}" "--at 10.50 m: no printed penetration there")
expect_in("${last_err}" "the nearest are 10.00 and 11.00 m")
if(EXISTS ${WORK}/at.json OR EXISTS ${WORK}/at.html)
  message(FATAL_ERROR "a refused design option left JSON or HTML behind")
endif()
expect_exit(0 ${TORVA} html job.in --design-load 300 --resistance-factor 0.5 --at 10)
file(READ ${WORK}/job.html page)
expect_in("${page}" "\"resistance_factor\": 0.5")

# Without names.dat the command keeps the front end's behaviour: ITORVA(2) stops.
expect_exit(1 ${TORVA})
expect_in("${last_err}" "names.dat")
file(REMOVE_RECURSE ${WORK})

