# Runs bench_error_status_check (PROGRAM) with Google Benchmark's output flags and holds what
# each prints and its exit status. WORK is a folder for the --benchmark_out file.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_program)
  execute_process(COMMAND "${PROGRAM}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(fail what)
  message(FATAL_ERROR "${what}\nexit status: ${status}\nstdout:\n${out}\nstderr:\n${err}")
endfunction()

# Reads the benchmarks of a JSON report: their count into `count`, the first one's name and
# error flag into `name` and `error`.
function(read_json text)
  string(JSON count ERROR_VARIABLE bad LENGTH "${text}" benchmarks)
  if(bad)
    fail("not a JSON report: ${bad}")
  endif()
  string(JSON name GET "${text}" benchmarks 0 name)
  string(JSON error ERROR_VARIABLE missing GET "${text}" benchmarks 0 error_occurred)
  if(missing)
    set(error OFF)
  endif()
  set(count "${count}" PARENT_SCOPE)
  set(name "${name}" PARENT_SCOPE)
  set(error "${error}" PARENT_SCOPE)
endfunction()

# JSON on the standard output, exit status 0.
run_program(--benchmark_filter=BM_Passes --benchmark_format=json)
if(NOT status EQUAL 0)
  fail("a run without errors failed")
endif()
read_json("${out}")
if(NOT count EQUAL 1 OR NOT name MATCHES "^BM_Passes/" OR error)
  fail("the JSON report is not the run of BM_Passes")
endif()

# A benchmark stopped with an error: its JSON report still on the standard output, and a
# failing exit status.
run_program(--benchmark_filter=BM_StopsWithError --benchmark_format=json)
if(status EQUAL 0)
  fail("a run with an error ended with exit status 0")
endif()
read_json("${out}")
if(NOT name STREQUAL "BM_StopsWithError" OR NOT error)
  fail("the JSON report does not show the error")
endif()

# CSV on the standard output.
run_program(--benchmark_filter=BM_Passes --benchmark_format=csv)
if(NOT status EQUAL 0 OR NOT out MATCHES "^name,iterations,real_time,cpu_time,"
   OR NOT out MATCHES "\n\"BM_Passes/iterations:10\",10,")
  fail("no CSV report of BM_Passes")
endif()

# The console table on the standard output, the JSON report of both in the --benchmark_out
# file, and the failing exit status for the one with the error.
run_program(--benchmark_format=console --benchmark_color=false
  "--benchmark_out=${WORK}/both.json" --benchmark_out_format=json)
if(status EQUAL 0)
  fail("a run with an error ended with exit status 0")
endif()
if(NOT out MATCHES "\nBM_Passes/iterations:10 +[0-9.]+ ns"
   OR NOT out MATCHES "\nBM_StopsWithError[^\n]*no data" OR out MATCHES "^{")
  fail("no console table of both benchmarks")
endif()
file(READ "${WORK}/both.json" report)
read_json("${report}")
if(NOT count EQUAL 2)
  fail("the --benchmark_out file does not hold both benchmarks")
endif()

# A flag the library does not know.
run_program(--benchmark_filter=BM_Passes --no_such_flag)
if(status EQUAL 0 OR NOT err MATCHES "unrecognized command-line flag: --no_such_flag")
  fail("an unknown flag was taken")
endif()
