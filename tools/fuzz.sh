#!/usr/bin/env bash
# Builds the fuzz targets (clang++, libFuzzer, ASan and UBSan) into build-fuzz
# and runs them side by side, each seeded from a corpus the board writer makes.
#   tools/fuzz.sh        each target for FUZZ_SECONDS (default 60); what it
#                        finds is kept in build-fuzz/corpus/NAME for the next run
#   tools/fuzz.sh check  each target for a few seconds from the seeds alone
# FUZZ_TARGETS="Keys Pager" runs only those.
# A crash or a broken property fails the run; the input is left in
# build-fuzz/artifacts/. Each target's log is build-fuzz/logs/NAME.log (check-logs/ for a check).
set -eu
cd "$(dirname "$0")/.."
read -r -a targets <<<"${FUZZ_TARGETS:-Records Pager HeaderPanel Keys DosPaths}"
out=build-fuzz
if [ "${1:-}" = check ]; then
  seconds=5
  corpus=$out/check
  logs=$out/check-logs
  rm -rf "$corpus"
else
  seconds=${FUZZ_SECONDS:-60}
  corpus=$out/corpus
  logs=$out/logs
fi

cmake -S fuzz -B $out -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build $out -j "${JOBS:-8}"
rm -rf $out/seeds
$out/quor-fuzz-seeds $out/seeds
mkdir -p $out/artifacts $logs

echo "Fuzzing ${targets[*]} for ${seconds} s each"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t"
  # A slow input (10 s) counts as a finding; nothing is read from the terminal.
  $out/fuzz-$t -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$t-" "$corpus/$t" "$out/seeds/$t" \
    </dev/null >"$logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
passes=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$logs/$t.log
  if wait "${pids[$i]}"; then
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    echo "PASS $t: $runs runs in ${took:-?} s, $(echo "$done_line" | grep -oE 'cov: [0-9]+ ft: [0-9]+')"
    passes=$((passes + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $t: see $log"
    grep -E 'ERROR|SUMMARY|Test unit written|deadly signal' "$log" | head -5
  fi
done
echo "fuzz: $passes passed, $failed failed"
[ "$failed" -eq 0 ]
