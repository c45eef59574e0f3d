#!/usr/bin/env bash
# The test entry's guard: a test that reaches the fatal exit outside a death
# test is reported failed when it runs alone (as CTest runs it) and when its
# program runs whole, where the tests after it do not run; a death test of the
# same exit passes.
set -euo pipefail
build="$(cd "$1" && pwd)"
probe="$build/tests/pog_harness_probe"
[ -x "$probe" ] || { echo "pog_harness_probe is not built"; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

run() {  # output file, arguments...
  local out="$1"; shift
  set +e
  "$probe" "$@" >"$out" 2>&1
  rc=$?
  set -e
}

run alone --gtest_filter=Probe.FatalExitOutsideADeathTest
[ "$rc" -ne 0 ] || { echo "the test alone exited 0"; cat alone; exit 1; }
grep -q 'TEST ENDED ITS PROCESS: Probe.FatalExitOutsideADeathTest' alone || { echo "no message naming the test"; cat alone; exit 1; }

run whole
[ "$rc" -ne 0 ] || { echo "the whole program exited 0"; cat whole; exit 1; }
grep -q 'TEST ENDED ITS PROCESS: Probe.FatalExitOutsideADeathTest' whole || { echo "no message naming the test"; cat whole; exit 1; }
grep -q '\[       OK \] Probe.DeathTestOfTheFatalExitPasses' whole || { echo "the death test before it did not pass"; cat whole; exit 1; }
if grep -q 'the test after the fatal exit ran' whole; then echo "a test ran after the fatal exit"; exit 1; fi

run death --gtest_filter=Probe.DeathTestOfTheFatalExitPasses
[ "$rc" -eq 0 ] || { echo "the death test failed ($rc)"; cat death; exit 1; }
echo "harness: a test that ends its process fails, alone and whole"
