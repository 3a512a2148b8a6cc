# Runs zeq_screen_capture with --out and checks its exit status and that
# the file is a PPM of the first display's size (1920 x 1080).
execute_process(COMMAND ${PROGRAM} --out ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zeq_screen_capture exited with ${status}")
endif()
file(READ ${OUT} header LIMIT 16)
if(NOT header MATCHES "^P6\n1920 1080\n255\n")
  message(FATAL_ERROR "not a 1920 x 1080 PPM: ${header}")
endif()
file(SIZE ${OUT} size)
# "P6\n1920 1080\n255\n" is 17 bytes.
math(EXPR expected "1920 * 1080 * 3 + 17")
if(NOT size EQUAL expected)
  message(FATAL_ERROR "the picture has ${size} bytes, not ${expected}")
endif()
