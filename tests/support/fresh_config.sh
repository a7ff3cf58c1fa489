#!/usr/bin/env bash
# Runs a test program with a configuration folder of its own, emptied first:
# fresh_config.sh FOLDER PROGRAM [ARGS...]. The preference files a run's
# start-up reads are then never the ones an earlier run's shutdown wrote.
set -eu
dir="$1"
shift
rm -rf "$dir"
mkdir -p "$dir"
XDG_CONFIG_HOME="$dir" exec "$@"
