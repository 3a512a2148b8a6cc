# Run by ctest (cmake -P): installs the build into a temporary prefix,
# checks what lies there, builds the program of tests/install against it
# with find_package and with pkg-config, and runs both. The sanitizer of
# the build is given to the program too, which loads the library built
# with it.
cmake_minimum_required(VERSION 3.20)

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(STEP_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

function(expect_version what output)
  if(NOT output MATCHES "zeqclient version ${EXPECTED_VERSION}\\.[0-9]+\n")
    message(FATAL_ERROR "${what} printed no version ${EXPECTED_VERSION}:\n${output}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run_step("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

include(GNUInstallDirs)
set(libdir ${prefix}/${CMAKE_INSTALL_LIBDIR})
foreach(installed
    ${libdir}/libzeqclient.so ${libdir}/libcorekit.so ${libdir}/libtrackvault.so ${libdir}/libtavaudioengine.so
    ${libdir}/libkodo.so ${libdir}/libvelo.so ${libdir}/deskcast.framework
    ${prefix}/include/zeq/ZeqClientApi.h ${prefix}/include/zeq/IZeqMediaEngine.h
    ${libdir}/cmake/zeqclient/zeqclientConfig.cmake ${libdir}/cmake/zeqclient/zeqclientConfigVersion.cmake
    ${libdir}/pkgconfig/zeqclient.pc)
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

set(flags "")
if(SANITIZE STREQUAL "address")
  set(flags "-fsanitize=address,undefined")
elseif(SANITIZE STREQUAL "thread")
  set(flags "-fsanitize=thread")
endif()

run_step("configuring the program with find_package" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${flags}"
  "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run_step("building the program" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_step("running the program built with find_package" ${WORK_DIR}/build/zeq_version)
expect_version("the program built with find_package" "${STEP_OUTPUT}")

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
  run_step("asking pkg-config" ${PKG_CONFIG} --cflags --libs zeqclient)
  string(STRIP "${STEP_OUTPUT}" pkg_flags)
  separate_arguments(pkg_flags UNIX_COMMAND "${pkg_flags}")
  separate_arguments(sanitizer_flags UNIX_COMMAND "${flags}")
  run_step("building the program with pkg-config" ${CXX_COMPILER} ${sanitizer_flags}
    ${CONSUMER_DIR}/zeq_version.cpp -o ${WORK_DIR}/zeq_version_pc ${pkg_flags} -Wl,-rpath,${libdir})
  run_step("running the program built with pkg-config" ${WORK_DIR}/zeq_version_pc)
  expect_version("the program built with pkg-config" "${STEP_OUTPUT}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
