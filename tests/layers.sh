#!/usr/bin/env bash
# The layers run one way: each folder includes only its own headers and those
# of the folders after it in this list.
#   tests/layers.sh [PROJECT_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
layers=(app net settings features protocol)

failed=0
for ((i = 0; i < ${#layers[@]}; ++i)); do
  layer=${layers[i]}
  above=("${layers[@]:0:i}")
  (( ${#above[@]} == 0 )) && continue
  pattern="^#include \"($(IFS='|'; echo "${above[*]}"))/"
  while IFS= read -r hit; do
    echo "$layer/ reaches up: $hit" >&2
    failed=1
  done < <(grep -EnH "$pattern" "$root/$layer"/*.cpp "$root/$layer"/*.h || true)
done
if (( failed )); then
  echo "Each layer may include only: ${layers[*]} (the ones after it)." >&2
  exit 1
fi
echo "layers run one way: ${layers[*]}"
