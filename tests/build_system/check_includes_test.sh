#!/bin/sh
# check_includes.py on small trees: it passes a tree whose folders include one way and
# fails one where folders include each other, directly or round a loop, at any depth,
# a file beside sub-folders counting as a unit of its own; --forbid fails a named
# include that no loop joins.
# Usage: check_includes_test.sh PYTHON SCRIPT SCRATCH_DIR
set -u
python=$1 script=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failures=0
cases=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# tree NAME FILE:INCLUDED... : a tree under $scratch/NAME whose FILE includes each
# INCLUDED given for it (FILE alone: a file that includes nothing).
tree() {
  root=$scratch/$1
  shift
  mkdir -p "$root"
  for entry in "$@"; do
    file=${entry%%:*}
    mkdir -p "$(dirname "$root/$file")"
    touch "$root/$file"
    case $entry in
      *:*) echo "#include \"${entry#*:}\"" >>"$root/$file" ;;
    esac
  done
}

# expect NAME STATUS WORDS [ARGUMENTS...]: the check of tree NAME ends with STATUS and,
# when WORDS is not empty, prints that text.
expect() {
  name=$1 status=$2 words=$3
  shift 3
  cases=$((cases + 1))
  output=$("$python" "$script" "$scratch/$name" "$@" 2>&1)
  got=$?
  if [ "$got" != "$status" ]; then
    fail "$name: status $got, not $status; output: $output"
  elif [ -n "$words" ] && ! printf '%s\n' "$output" | grep -qF -- "$words"; then
    fail "$name: output lacks \"$words\": $output"
  fi
}

# Includes one way; the files of one folder include each other freely.
tree one-way low/a.h low/b.h:low/a.h low/a.cpp:low/b.h high/c.cpp:low/a.h high/c.cpp:high/c.h
expect one-way 0 ""

tree two-folders a/x.h:b/y.h b/y.cpp:a/z.h a/z.h b/y.h
expect two-folders 1 "include loop in the root: a/ -> b/ -> a/"
expect two-folders 1 "b/y.cpp includes a/z.h"

tree three-folders a/x.h:b/y.h b/y.h:c/z.h c/z.cpp:a/w.h a/w.h c/z.h
expect three-folders 1 "a/ -> b/ -> c/ -> a/"

# Two folders of one folder loop, though each file includes one way in the whole tree.
tree nested top/d/x.cpp:top/h/y.h top/h/y.cpp:top/d/z.h top/d/z.h top/h/y.h
expect nested 1 "include loop in top: top/d/ -> top/h/ -> top/d/"

# A file beside sub-folders is a unit: a folder below it may not include it back...
tree beside v/state.h:v/r/t.h v/r/p.h:v/state.h v/r/t.h
expect beside 1 "include loop in v: v/r/ -> v/state -> v/r/"
# ... while sub-folders that include it, and that it does not include, are fine.
tree beside-one-way v/state.h:low/t.h v/r/p.h:v/state.h v/d.cpp:v/r/p.h v/d.cpp:v/state.h low/t.h
expect beside-one-way 0 ""
# Two files beside sub-folders are two units, header and source of one stem one.
tree beside-pair v/a.h:v/b.h v/b.cpp:v/a.h v/b.h v/a.cpp:v/a.h v/s/t.h
expect beside-pair 1 "v/a -> v/b -> v/a"

# Two loops of one folder are both reported.
tree two-loops p/a/x.h:p/b/y.h p/b/y.cpp:p/a/x.h p/b/y.h p/c/x.h:p/d/y.h p/d/y.cpp:p/c/x.h \
  p/d/y.h
expect two-loops 1 "p/a/ -> p/b/ -> p/a/"
expect two-loops 1 "p/c/ -> p/d/ -> p/c/"

# An include of a file outside the tree (a system or library header) is no edge.
tree outside a/x.h:vterm.h b/y.h:a/x.h
expect outside 0 ""

# A forbidden include fails though no loop joins the two; other includes pass.
tree forbidden doc/x.cpp:scr/y.h doc/x.h:base/z.h scr/y.h base/z.h
expect forbidden 0 ""
expect forbidden 0 "" --forbid doc=base/w
expect forbidden 1 "doc must not include scr: doc/x.cpp includes scr/y.h" --forbid doc=scr
expect forbidden 2 "FROM=TO" --forbid doc
printf '# a comment\n\ndoc scr  # the screen\n' >"$scratch/rules"
expect forbidden 1 "doc must not include scr" --rules "$scratch/rules"
printf 'doc\n' >"$scratch/bad-rules"
expect forbidden 2 "bad-rules:1 wants FROM TO" --rules "$scratch/bad-rules"

tree empty
expect empty 2 "no sources"

echo "$cases cases, $failures failed"
[ "$failures" = 0 ]
