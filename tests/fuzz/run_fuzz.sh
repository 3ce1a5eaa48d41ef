#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run_fuzz.sh SOURCE_DIR BUILD_DIR SECONDS_PER_TARGET
# Builds the fuzz targets with clang beside the ordinary build and runs each
# for the given time from the seed corpus in tests/fuzz/corpus/<target>.
# A finding leaves its input as crash-* in BUILD_DIR/fuzz and fails.
set -e
src=$1; bin=$2; secs=${3:-20}
fz=$bin/fuzz
cmake -S "$src" -B "$fz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROTTAN_FUZZ=ON -DGROTTAN_ALLEGRO=OFF >/dev/null
cmake --build "$fz" -j "$(nproc)" --target fuzz_levels fuzz_graphics fuzz_settings fuzz_tune fuzz_keyfile fuzz_replay assets >/dev/null
export GROTTAN_DATA="$bin"
status=0
for t in fuzz_levels fuzz_graphics fuzz_settings fuzz_tune fuzz_keyfile fuzz_replay; do
    corpus=$fz/corpus-$t
    mkdir -p "$corpus"
    seeds=$src/tests/fuzz/corpus/$t
    echo "== $t for ${secs}s"
    [ -x "$fz/$t" ] || { echo "fuzz: $fz/$t was not built" >&2; exit 2; }
    (cd "$fz" && ./$t -max_total_time="$secs" -timeout=20 -rss_limit_mb=2048 \
         -print_final_stats=1 "$corpus" "$seeds" > "$fz/$t.log" 2>&1) || status=1
    grep -E 'stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY|Done [0-9]+ runs' "$fz/$t.log" || true
    if ls "$fz"/crash-* "$fz"/timeout-* "$fz"/leak-* >/dev/null 2>&1; then status=1; fi
done
exit $status
