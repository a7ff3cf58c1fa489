#!/usr/bin/env bash
# Starts TesselRT, waits for its start-up report, asks it to quit with
# SIGTERM and expects a clean exit.
set -u
app="$1"
out=$(mktemp)
"$app" >"$out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  grep -q "Tessel .* started" "$out" && break
  sleep 0.1
done
if ! grep -q "Tessel .* started" "$out"; then
  echo "TesselRT did not report its start"; cat "$out"; kill -9 $pid 2>/dev/null; exit 1
fi
kill -TERM $pid
wait $pid
rc=$?
cat "$out"
grep -q "Tessel stopping" "$out" || { echo "no clean shutdown"; exit 1; }
rm -f "$out"
exit $rc
