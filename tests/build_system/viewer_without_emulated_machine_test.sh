#!/bin/sh
# The viewer's binary holds none of the emulated machine that the tests drive.
# Usage: viewer_without_emulated_machine_test.sh NM BINARY
nm_program=$1
binary=$2
symbols=$("$nm_program" -C "$binary") || { echo "cannot list the symbols of $binary"; exit 1; }
# A binary whose symbols name nothing of the platform proves nothing.
echo "$symbols" | grep -q 'tessary::platform::DosFiles' || { echo "no platform symbols in $binary"; exit 1; }
if echo "$symbols" | grep -E 'EmulatedMachine|ScriptedKey'; then
  echo "$binary holds the emulated machine"
  exit 1
fi
echo "the viewer holds no emulated machine"
