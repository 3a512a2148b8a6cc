# What the build takes from the machine. A missing piece stops the
# configure with the Debian package that holds it, so that a newcomer knows
# what to install (scripts/setup.sh installs all of them).

set(ZEQ_SETUP_HINT "(bash scripts/setup.sh installs everything the build needs)")

# find_package(<name>) that names the Debian packages when it fails.
macro(zeq_find_package name)
  find_package(${name} QUIET)
  if(NOT ${name}_FOUND)
    string(REPLACE ";" " " _zeq_debian "${ARGN}")
    message(FATAL_ERROR "${name} was not found: install the Debian package ${_zeq_debian} ${ZEQ_SETUP_HINT}")
  endif()
endmacro()

# pkg_check_modules(<prefix> IMPORTED_TARGET <module>) that names the Debian
# package when the module or pkg-config itself is missing.
macro(zeq_pkg_check prefix module debian)
  find_package(PkgConfig QUIET)
  if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "pkg-config was not found: install the Debian package pkg-config ${ZEQ_SETUP_HINT}")
  endif()
  if(NOT TARGET PkgConfig::${prefix})
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
    if(NOT ${prefix}_FOUND)
      message(FATAL_ERROR "${module} was not found by pkg-config: install the Debian package ${debian} ${ZEQ_SETUP_HINT}")
    endif()
  endif()
endmacro()
