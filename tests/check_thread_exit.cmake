# Fails when the engine holds a thread-local object with a destructor: such a
# destructor runs at thread exit, and the Windows toolchain frees a thread's
# emulated thread-local storage before it runs them, so that a host thread
# that ran an analysis corrupts the heap when it ends. Every such object makes
# the compiler call __cxa_thread_atexit.
execute_process(COMMAND ${NM} -u ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]*__cxa_thread_atexit[^\n]*" uses "${out}")
if(uses)
  message(FATAL_ERROR "the engine registers thread-exit destructors: ${uses}")
endif()
message(STATUS "no thread-exit destructors in ${LIB}")
