#!/usr/bin/env bash
# Installs what is missing, builds, and passes every test: first the normal build, then a Release
# build without a warning, the core's tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and every test binary that starts threads under ThreadSanitizer.
# The window programs' tests draw offscreen; those of the viewer's web engine start their own
# display with xvfb-run and run in the normal build only (the engine does not run under the
# sanitizers).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps

# The layers first: an include that reaches up a layer or across into a front end fails here, with
# the reason, before anything is compiled (and the check must still catch a planted one).
scripts/check-layers --self-test
scripts/check-layers

scripts/build default
ctest --preset default

# A Release build of the programs, as a packager makes it: the optimiser finds warnings the others
# do not. The test suites and benchmarks stay out of it: they were built and ran above, and a fresh
# machine would spend minutes compiling them once more.
scripts/build release
# The Debian package made from it, checked as a distribution checks one.
scripts/check-package "$(scripts/package build/package-out build/release)"

scripts/build asan
# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes a thread's dynamic TLS block
# that happens to start 16 bytes into a page for an old glibc's header and reads two words before
# it as an address, so the leak check at a test program's exit now and then crashes ("Tracer caught
# signal 11") after every test passed. Those blocks stay reachable from the thread's own record.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan

# Once more under ThreadSanitizer, the binaries whose tests start threads: the engine's workers,
# the client's transfers and servers, the parser beside a changing tree, the project's saves and
# notices, the terminal front end's runs (its program built with ThreadSanitizer too) and the
# export's shrinking on two threads and the download session driven from two threads.
threaded=(engine_tests net_tests content_tests project_tests cli_tests export_job_tests session_tests)
if [ ! -f build/tsan/build.ninja ]; then
    command -v ccache >/dev/null && export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    cmake --preset tsan >/dev/null
fi
cmake --build --preset tsan --target "${threaded[@]}"
TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -L "^($(IFS='|'; echo "${threaded[*]}"))\$"

echo "All tests passed."
