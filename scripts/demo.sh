#!/usr/bin/env bash
# The demo: installs what the host and the plug-in build with (when missing),
# builds only them, then has the host open the example project, run the
# plug-in's command with the example configuration, and print the Session
# Report, the alert and what changed.
#   scripts/demo.sh          the small example (examples/)
#   scripts/demo.sh large    the real-size example (examples/large/)
# The build goes to build/default, where scripts/test.sh builds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  '') examples=examples ;;
  large) examples=examples/large ;;
  *) echo "usage: scripts/demo.sh [large]" >&2; exit 2 ;;
esac

echo "== demo: the Debian packages that the host and the plug-in build with"
scripts/install-deps.sh demo

echo "== demo: building the host and the plug-in in build/default (the first time: 1 to 4 minutes on 2 cores, by how busy they are)"
started=${SECONDS}
mkdir -p build/default
log=build/default/demo-build.log
# A tree that scripts/test.sh configured keeps its tests: only a new one is configured here.
if ! { [ -f build/default/CMakeCache.txt ] || cmake --preset demo; } >"${log}" 2>&1 ||
   ! cmake --build --preset demo >>"${log}" 2>&1; then
  tail -n 40 "${log}" >&2
  echo "The build failed; the whole log: ${log}" >&2
  exit 1
fi
echo "   built in $((SECONDS - started)) s"

out=$(mktemp -d)
forvane=build/default/bin/forvane
command="RIRUDAD X/Import IFC+SG Classifications and Properties..."
echo "== demo: ${forvane} opens ${examples}/project.json and runs \"${command}\" with ${examples}/ifc-sg-config.xml"
"${forvane}" "${examples}/project.json" \
  --run "${command}" \
  --choose "${examples}/ifc-sg-config.xml" \
  --special-folder "${out}/data" \
  --save "${out}/after.json" \
  --transcript "${out}/transcript.jsonl"
echo
echo "== demo: what changed, group by group (the IFC groups and the others)"
"${forvane}" diff "${examples}/project.json" "${out}/after.json"
echo
echo "The project after the run: ${out}/after.json; the host's transcript: ${out}/transcript.jsonl"
