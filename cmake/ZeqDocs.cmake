# An HTML reference of the public headers (include/zeq/), made by
#
#   cmake --build build --target docs
#
# into build/docs/html. Only where doxygen is installed: without it there is
# no `docs` target and nothing is said. The target is not part of `all`.
#
# The headers are commented with plain `//` lines above a declaration and
# `// ...` after a member; a small sed filter hands those to doxygen as
# documentation comments, so that the reference carries them.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()

set(DOXYGEN_PROJECT_NAME "zeqclient")
set(DOXYGEN_PROJECT_NUMBER "${PROJECT_VERSION}")
set(DOXYGEN_PROJECT_BRIEF "Media-engine client library: the public interface")
set(DOXYGEN_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/docs")
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_EXTRACT_ALL YES)
set(DOXYGEN_EXTRACT_STATIC YES)
set(DOXYGEN_FILE_PATTERNS "*.h")
set(DOXYGEN_STRIP_FROM_PATH "${CMAKE_SOURCE_DIR}/include")
set(DOXYGEN_STRIP_FROM_INC_PATH "${CMAKE_SOURCE_DIR}/include")
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_IF_UNDOCUMENTED NO)
set(DOXYGEN_WARN_LOGFILE "${CMAKE_BINARY_DIR}/docs/doxygen-warnings.txt")
set(DOXYGEN_HAVE_DOT NO)
# `// text` on a line of its own becomes `/// text`; `...; // text` after a
# declaration becomes `...; ///< text`.
set(DOXYGEN_INPUT_FILTER "sed -E -e 's~^([ ]*)//( |$)~\\1///\\2~' -e 's~([;,{])[ ]*// ~\\1 ///< ~'")

doxygen_add_docs(docs "${CMAKE_SOURCE_DIR}/include/zeq"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  COMMENT "Making the HTML reference of include/zeq into ${CMAKE_BINARY_DIR}/docs/html")
