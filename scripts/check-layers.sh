#!/usr/bin/env bash
# Fails when a source file includes a folder of a higher layer. The layers,
# lowest first: platform <- base <- devices, imaging <- objects <- script <- shell.
# devices and imaging share a rank and may not include each other either.
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case $1 in
    platform) echo 0 ;; base) echo 1 ;; devices|imaging) echo 2 ;;
    objects) echo 3 ;; script) echo 4 ;; shell) echo 5 ;; *) echo -1 ;;
  esac
}
status=0
for folder in platform base devices imaging objects script shell; do
  own=$(rank "$folder")
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$hit")
    other=$(rank "$target")
    if [ "$target" != "$folder" ] && [ "$other" -ge "$own" ]; then
      echo "$file includes $target/, which is not below $folder/" >&2
      status=1
    fi
  done < <(grep -rnE '#include "[a-z]+/' "src/$folder" || true)
done
exit $status
