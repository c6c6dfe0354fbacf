#!/usr/bin/env bash
# Fails when a file includes what its layer may not: a layer above it or beside it, or Qt.
#
#   core:  base < import < mapping < (store, qfx) < flow; store and qfx are peers; never Qt.
#   ui:    the core and ui.
#   cli:   the core and cli; never Qt (the command line links none).
#   app:   anything.
#
# Every file of a layer's folder counts, in its subfolders too. An include names a layer by the
# first folder of its quoted path ("mapping/row_mapper.h").
set -u
src=$1

declare -A allowed=(
  [base]="base"
  [import]="base import"
  [mapping]="base import mapping"
  [store]="base import mapping store"
  [qfx]="base import mapping qfx"
  [flow]="base import mapping store qfx flow"
  [ui]="base import mapping store qfx flow ui"
  [cli]="base import mapping store qfx flow cli"
  [app]="base import mapping store qfx flow ui cli app"
)
withoutQt=(base import mapping store qfx flow cli)
layers=(base import mapping store qfx flow ui cli app)

status=0
for layer in "${layers[@]}"; do
  [ -d "$src/$layer" ] || continue
  for plain in "${withoutQt[@]}"; do
    [ "$plain" = "$layer" ] || continue
    if grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$src/$layer"; then
      echo "layering: $layer includes Qt"; status=1
    fi
  done
  for other in "${layers[@]}"; do
    case " ${allowed[$layer]} " in *" $other "*) continue ;; esac
    if grep -rn -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$other/" "$src/$layer"; then
      echo "layering: $layer includes $other, which it may not"; status=1
    fi
  done
done
exit $status
