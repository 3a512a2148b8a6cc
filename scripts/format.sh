#!/usr/bin/env bash
# Formats the tree's C++ files with clang-format and .clang-format. Files
# whose line numbers the trace or an assertion reports (a tracer or an
# assertion macro that takes __LINE__) are left as they are: moving their
# lines would change what the library reports, and the build checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' \
  | xargs grep -L -E 'ZEQ_FUNC_TRACER\(|ZEQ_ENGINE_TRACER\(|ZEQ_ASSERTION_AT_LINE\(' \
  | xargs -P "$(nproc 2>/dev/null || echo 4)" -n 40 clang-format -i
