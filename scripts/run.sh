#!/usr/bin/env bash
# Sets up and builds Foliora, then starts it from share/, the folder that holds its help
# file and project description file, with the sample book loaded.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configure-and-build.sh
cd share
exec ../build/app/foliora ../samples/sample-book.txt
