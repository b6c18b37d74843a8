#!/usr/bin/env bash
# Fuzzes everything that reads stored picture bytes: the picture record
# reader, the JPEG decoder (libjpeg behind our error manager) and the BMP
# reader, each a libFuzzer target built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (tests/fuzz/).
#
#   tools/run_fuzzers.sh [RUNS]        RUNS executions per target (default 1000000)
#
# Environment: QUARLEN_FUZZ_BUILD_DIR (default build-fuzz next to the
# sources), QUARLEN_FUZZ_TARGETS (default all three), QUARLEN_FUZZ_MAX_LEN
# (largest input in bytes, default 16384). The seed corpus is made from the
# program's own pictures (assets/pictures) and their stored records: the
# originals, small crops in the same encodings, and crops in the encodings a
# damaged or foreign file might use (progressive, greyscale, CMYK, OS/2 and
# true-colour bitmaps). Inputs that crash are kept in the work directory as
# crash-*, leak-*, timeout-* or oom-*; the script then fails. Every one must
# become a case in tests/scene/loader/damaged_input_gl_test.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARLEN_FUZZ_BUILD_DIR:-$root/build-fuzz}
runs=${1:-1000000}
max_len=${QUARLEN_FUZZ_MAX_LEN:-16384}
targets=${QUARLEN_FUZZ_TARGETS:-picture_record_fuzzer jpeg_decode_fuzzer bmp_decode_fuzzer}
work=$build/fuzz-work

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLEN_FUZZ=ON \
  -DQUARLEN_BUILD_TESTS=OFF -DQUARLEN_BUILD_BENCH=OFF -DQUARLEN_BUILD_SOAK=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "${QUARLEN_JOBS:-1}" --target $targets make_fuzz_seeds

# ---- seed corpus ----
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds/jpeg" "$seeds/bmp" "$seeds/record" "$work/extra"
pictures=$root/assets/pictures
for f in "$pictures"/*.jpg; do
  name=$(basename "$f" .jpg)
  cp "$f" "$seeds/jpeg/$name.jpg"
  # 4:4:4 where the picture is stored so, 4:2:0 otherwise.
  sampling=2x2
  [[ $name == FeltPanel ]] && sampling=1x1
  convert "$f" -crop 48x24+16+8 +repage -sampling-factor "$sampling" -quality 90 "$seeds/jpeg/$name-crop.jpg"
  convert "$f" -crop 17x9+3+3 +repage -sampling-factor "$sampling" -quality 75 "$seeds/jpeg/$name-odd.jpg"
done
banner=$pictures/BannerPicture.jpg
convert "$banner" -crop 40x16+60+12 +repage -interlace Plane "$seeds/jpeg/Banner-progressive.jpg"
convert "$banner" -crop 40x16+60+12 +repage -colorspace Gray "$seeds/jpeg/Banner-grey.jpg"
convert "$banner" -crop 40x16+60+12 +repage -colorspace CMYK "$seeds/jpeg/Banner-cmyk.jpg"
convert "$banner" -crop 40x16+60+12 +repage -define jpeg:restart-interval=1 "$seeds/jpeg/Banner-restarts.jpg"

dragon=$pictures/DragonPicture.bmp
cp "$dragon" "$seeds/bmp/DragonPicture.bmp"
convert "$dragon" -crop 24x16+40+40 +repage -type Palette BMP3:"$seeds/bmp/Dragon-palette.bmp"
convert "$dragon" -crop 13x7+40+40 +repage -type Palette BMP3:"$seeds/bmp/Dragon-odd.bmp"
convert "$dragon" -crop 13x7+40+40 +repage -type TrueColor BMP3:"$seeds/bmp/Dragon-truecolour.bmp"
convert "$dragon" -crop 24x16+40+40 +repage -type Palette BMP2:"$seeds/bmp/Dragon-os2.bmp"

extra=()
for f in "$seeds"/jpeg/*-crop.jpg "$seeds"/jpeg/Banner-*.jpg; do extra+=("TJPEGImage=$f"); done
for f in "$seeds"/bmp/Dragon-*.bmp; do extra+=("TBitmap=$f"); done
"$build/tests/fuzz/make_fuzz_seeds" "$seeds/record" "${extra[@]}"

# ---- runs ----
corpus_of() {
  case $1 in
    picture_record_fuzzer) echo record ;;
    jpeg_decode_fuzzer) echo jpeg ;;
    bmp_decode_fuzzer) echo bmp ;;
  esac
}
dict_of() {
  case $1 in
    picture_record_fuzzer) echo "$root/tests/fuzz/record.dict" ;;
    jpeg_decode_fuzzer) echo "$root/tests/fuzz/jpeg.dict" ;;
    bmp_decode_fuzzer) echo "$root/tests/fuzz/bmp.dict" ;;
  esac
}

status=0
summary=$work/summary.txt
: >"$summary"
for target in $targets; do
  kind=$(corpus_of "$target")
  corpus=$work/corpus-$kind
  mkdir -p "$corpus" "$work/artifacts-$kind"
  log=$work/$target.log
  start=$(date +%s)
  echo "== $target: $runs executions"
  # The corpus directory keeps what earlier runs found; the seeds come second.
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/$target" "$corpus" "$seeds/$kind" -runs="$runs" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -dict="$(dict_of "$target")" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts-$kind/" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  seconds=$(($(date +%s) - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  units=$(find "$corpus" -type f | wc -l)
  line="$target: $result, ${execs:-?} executions in ${seconds} s (${rate:-?}/s), coverage ${cov:-?} edges, corpus $units inputs"
  echo "$line" | tee -a "$summary"
  if [[ $result != ok ]]; then
    grep -E "ERROR|SUMMARY|fuzz check failed|Test unit written" "$log" | head -20 || true
    ls "$work/artifacts-$kind"
  fi
done
echo "Summary in $summary; logs and crashing inputs in $work"
exit $status
