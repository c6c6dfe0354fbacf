#!/usr/bin/env bash
# Fails when a core file includes Qt or a layer includes a layer above it.
set -u
src=$1
order=(base import mapping store qfx flow)
status=0
for i in "${!order[@]}"; do
  layer=${order[$i]}
  [ -d "$src/$layer" ] || continue
  if grep -n -E '#include[[:space:]]*<Q' "$src/$layer"/* 2>/dev/null; then
    echo "layering: $layer includes Qt"; status=1
  fi
  for j in "${!order[@]}"; do
    [ "$j" -gt "$i" ] || continue
    higher=${order[$j]}
    if grep -n -E "#include[[:space:]]*\"$higher/" "$src/$layer"/* 2>/dev/null; then
      echo "layering: $layer includes the higher layer $higher"; status=1
    fi
  done
done
exit $status
