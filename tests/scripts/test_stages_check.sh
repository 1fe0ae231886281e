#!/usr/bin/env bash
# Checks the stage logic of ./test without building anything: a copy of the script runs with
# stand-ins for the dependency installer, cmake, ctest and clang++ that fail on demand, and
# every stage must still run, with the failed ones named at the end and a non-zero exit.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/test" "$work/tree/test"
printf '#!/usr/bin/env bash\necho "deps" >>"$STAGE_LOG"\n[[ " $FAIL " != *" deps "* ]]\n' >"$work/tree/scripts/install-deps"
printf '#!/usr/bin/env bash\necho "windows" >>"$STAGE_LOG"\n[[ " $FAIL " != *" windows "* ]]\n' >"$work/tree/scripts/test-windows"
# cmake: "configure-<dir>" or "build-<dir>", where dir is build-test or build-fuzz.
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
what=configure
[ "$1" = --build ] && what=build
dir=""
for a in "$@"; do case "$a" in *build-test*) dir=build-test ;; *build-fuzz*) dir=build-fuzz ;; esac; done
echo "$what-$dir" >>"$STAGE_LOG"
[[ " $FAIL " != *" $what-$dir "* ]]
STUB
cat >"$work/bin/ctest" <<'STUB'
#!/usr/bin/env bash
dir=""
for a in "$@"; do case "$a" in *build-test*) dir=build-test ;; *build-fuzz*) dir=build-fuzz ;; esac; done
echo "ctest-$dir" >>"$STAGE_LOG"
[[ " $FAIL " != *" ctest-$dir "* ]]
STUB
printf '#!/usr/bin/env bash\ncat >/dev/null\n[[ " $FAIL " != *" clang "* ]]\n' >"$work/bin/clang++"
chmod +x "$work/tree/test" "$work/tree/scripts/install-deps" "$work/tree/scripts/test-windows" "$work/bin/"*

failures=0
# check FAIL EXPECTED_EXIT EXPECTED_STEPS EXPECTED_SUMMARY [DOLVEK_TEST_WINDOWS]
check() {
  local fail="$1" want_exit="$2" want_steps="$3" want_summary="$4"
  export STAGE_LOG="$work/log" FAIL="$fail" DOLVEK_TEST_WINDOWS="${5:-1}"
  : >"$STAGE_LOG"
  local out exit_code=0
  out="$(PATH="$work/bin:$PATH" "$work/tree/test" 2>&1)" || exit_code=$?
  local steps
  steps="$(tr '\n' ' ' <"$STAGE_LOG" | sed 's/ $//')"
  if [ "$exit_code" != "$want_exit" ] || [ "$steps" != "$want_steps" ] || [[ "$out" != *"$want_summary"* ]]; then
    echo "with failing [$fail]: exit $exit_code (want $want_exit), steps [$steps] (want [$want_steps])"
    echo "$out" | tail -3
    failures=$((failures + 1))
  fi
}

linux="deps configure-build-test build-build-test ctest-build-test configure-build-fuzz build-build-fuzz ctest-build-fuzz"
all="$linux windows"
check "" 0 "$all" "every stage passed"
check "ctest-build-test" 1 "$all" "FAILED stages: tests"
check "deps" 1 "$all" "FAILED stages: dependencies"
check "build-build-test" 1 "deps configure-build-test build-build-test configure-build-fuzz build-build-fuzz ctest-build-fuzz windows" \
  "FAILED stages: tests"
check "ctest-build-test ctest-build-fuzz" 1 "$all" "FAILED stages: tests fuzz"
check "clang" 1 "deps configure-build-test build-build-test ctest-build-test windows" "FAILED stages: fuzz"
check "windows ctest-build-fuzz" 1 "$all" "FAILED stages: fuzz windows"
check "windows" 0 "$linux" "every stage passed" 0

[ "$failures" -eq 0 ] && echo "the stages of ./test behave"
exit "$failures"
