# Compiles SOURCE twice with CXX: with -DQIM_WITH_MAKEREF it must compile,
# without it must fail, and fail because operator new is not accessible.
# Run with: cmake -DCXX=... -DROOT=<source root> -DSOURCE=... -P ExpectCompileError.cmake
set(flags -std=c++20 -fsyntax-only -I${ROOT})
execute_process(COMMAND ${CXX} ${flags} -DQIM_WITH_MAKEREF ${SOURCE}
                RESULT_VARIABLE good_rc OUTPUT_VARIABLE good_out ERROR_VARIABLE good_out)
if(NOT good_rc EQUAL 0)
  message(FATAL_ERROR "the MakeRef form does not compile:\n${good_out}")
endif()
execute_process(COMMAND ${CXX} ${flags} ${SOURCE}
                RESULT_VARIABLE bad_rc OUTPUT_VARIABLE bad_out ERROR_VARIABLE bad_out)
if(bad_rc EQUAL 0)
  message(FATAL_ERROR "new of a toolkit object compiled")
endif()
if(NOT bad_out MATCHES "operator new" OR NOT bad_out MATCHES "protected")
  message(FATAL_ERROR "new of a toolkit object failed for another reason:\n${bad_out}")
endif()
message(STATUS "new of a toolkit object is refused by the compiler")
