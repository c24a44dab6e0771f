# Runs cmake/check_layers.cmake on the fixture tree under one declared graph
# (cmake -P, with CHECK, FIXTURE, GRAPH and EXPECTED): an empty EXPECTED means
# the check must pass; otherwise it must fail with EXPECTED in its message.
execute_process(COMMAND ${CMAKE_COMMAND} -DGRAPH=${FIXTURE}/${GRAPH}.txt -DSOURCE_DIR=${FIXTURE}/src -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
# CMake wraps long messages; compare with the line breaks and indents folded.
string(REGEX REPLACE "[ \n]+" " " folded "${out}")
if(EXPECTED STREQUAL "")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the graph ${GRAPH} should pass the layer check:\n${out}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "the graph ${GRAPH} passed the layer check; expected: ${EXPECTED}")
else()
  string(FIND "${folded}" "${EXPECTED}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check failed without naming \"${EXPECTED}\":\n${out}")
  endif()
endif()
