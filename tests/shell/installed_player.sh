#!/usr/bin/env bash
# installed_player.sh <cmake> <build folder> <scratch folder>: installs the build into an empty prefix in
# the scratch folder, moves the prefix elsewhere (an installed tree must not depend on where it
# was installed), and plays the installed demo headless through bin/halvern-demo. The player
# ends by itself after its frames with status 0 and leaves its save in the play folder.
set -euo pipefail
cmake=$1 build=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
mv "$scratch/prefix" "$scratch/moved"
for file in bin/halvern bin/halvern-demo share/halvern/demo/kortemvalise.DAT share/doc/halvern/LICENSE; do
  [[ -f $scratch/moved/$file ]] || { echo "not installed: $file"; exit 1; }
done
# The module loaded on first object detection is found through the player's run path.
module=$(cd "$scratch/moved" && echo lib*/halvern/libhvn_objdetect.so)
[[ -f $scratch/moved/$module ]] || { echo "not installed: the object-detection module"; exit 1; }
# (Read whole first: grep -q leaving the pipe early would fail readelf, and the pipeline with it.)
dynamic=$(readelf -d "$scratch/moved/bin/halvern")
[[ $dynamic == *"[\$ORIGIN/../${module%/*}]"* ]] ||
  { echo "the player's run path does not name ${module%/*}"; exit 1; }
# No installed program or library loads code from the current folder (the game's).
"$(dirname "$0")/../run_paths/check_run_paths.sh" "$scratch/moved" bin/halvern "$module"
# A player that does not end is killed after a minute, well within the test's time.
status=0
HOME=$scratch/home XDG_DATA_HOME=$scratch/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout -k 5 60 "$scratch/moved/bin/halvern-demo" -LogNormal >"$scratch/player.log" 2>&1 || status=$?
if ((status != 0)); then
  tail -n 40 "$scratch/player.log"
  if ((status == 124 || status == 137)); then
    echo "the installed player did not end within 60 s: killed"
  else
    echo "the installed player exited with status $status"
  fi
  exit 1
fi
play=$scratch/data/halvern/demo
[[ -f $play/savedata/score.bin ]] || { echo "no savedata/score.bin in $play"; exit 1; }
# It played the archive of the prefix.
grep -q "kortemvalise.DAT" "$scratch/player.log" || { cat "$scratch/player.log"; echo "no archive in the log"; exit 1; }
[[ $(readlink -f "$play/kortemvalise.DAT") == "$(readlink -f "$scratch/moved/share/halvern/demo/kortemvalise.DAT")" ]] ||
  { echo "the play folder's archive is not the installed one"; exit 1; }
echo "the installed player played the demo"
