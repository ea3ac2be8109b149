#!/usr/bin/env bash
# Lost updates between two programs: for each command that reads, changes and writes
# back one file (options set, codes add, sav copy, project rename), start two at once
# with different changes, PAIRS times (100 by default), and count the pairs that lost
# one of the two changes. Runs the test of the build tree with more pairs.
# Usage: bench/concurrent_writers.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build=${1:-build}
pairs=${2:-100}
QUARVEL_WRITER_PAIRS=$pairs "$build/bin/test_cli" \
  --gtest_filter='ConcurrentWriters.NoChangeIsLostWhenTwoProgramsWriteOneFile' |
  grep -E 'pairs lost|OK|FAILED'
