# cmake -DBUILD_DIR=... -DTARGET=... -DMISSING=HEADER -P compile_fails_test.cmake: building TARGET must fail
# because HEADER is not found, and for no other reason.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} was built: ${MISSING} is seen where its layer may not see it")
endif()
string(FIND "${output}" "${MISSING}: No such file" at)
if(at EQUAL -1)
  string(FIND "${output}" "'${MISSING}' file not found" at)
endif()
if(at EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed, but not for want of ${MISSING}:\n${output}")
endif()
