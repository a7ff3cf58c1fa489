#!/usr/bin/env bash
# Installs what is missing, builds what TesselRT runs (not the tests or the
# benchmarks), and starts TesselRT on the bundled sample.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" --target tessel_runtime
exec "$root/build/bin/TesselRT" "$@"
