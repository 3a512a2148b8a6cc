# Installing the library for the programs of its users: libzeqclient.so with
# the stand-in libraries it links, deskcast.framework beside them (where the
# library loads it from), the public headers, a CMake package giving the
# target zeqclient::zeqclient and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZEQ_STANDIN_LIBRARIES corekit trackvault tavaudioengine kodo velo)
# The installed libraries find each other in their own directory.
set_target_properties(zeqclient ${ZEQ_STANDIN_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS zeqclient ${ZEQ_STANDIN_LIBRARIES} deskcast
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/zeq DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(ZEQ_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zeqclient)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zeqclientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/zeqclientConfig.cmake
  INSTALL_DESTINATION ${ZEQ_CMAKE_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zeqclientConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zeqclientConfig.cmake ${CMAKE_BINARY_DIR}/zeqclientConfigVersion.cmake
  DESTINATION ${ZEQ_CMAKE_PACKAGE_DIR})

# The prefix is found from the file's own place, so that the file holds
# for whatever prefix `cmake --install --prefix` is given.
file(RELATIVE_PATH ZEQ_PKGCONFIG_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" ZEQ_PKGCONFIG_TO_PREFIX "${ZEQ_PKGCONFIG_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/zeqclient.pc.in ${CMAKE_BINARY_DIR}/zeqclient.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zeqclient.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(ZEQ_BUILD_TESTS)
  # Installs into a temporary prefix and builds a tiny program against it,
  # with find_package and with pkg-config, and runs both.
  add_test(NAME install_find_package
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DWORK_DIR=${CMAKE_BINARY_DIR}/install-check
      -DCONSUMER_DIR=${CMAKE_SOURCE_DIR}/tests/install
      -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DSANITIZE=${ZEQ_SANITIZE}
      -DEXPECTED_VERSION=${PROJECT_VERSION}
      -P ${CMAKE_SOURCE_DIR}/cmake/InstallCheck.cmake)
  set_tests_properties(install_find_package PROPERTIES TIMEOUT 300)
endif()
