#!/bin/bash
# The vim files, in vim itself (vim -es, nothing but them on the runtime path): a
# ".tsy" file gets the file type, the syntax groups at given places follow the
# viewer's reading of links and its limits, and :make with the compiler file
# fills the quickfix list with what tessary --check reports.
# Usage: vim_syntax_test.sh VIM_FILES_DIR TESSARY SCRATCH_DIR
set -u
vimfiles=$1 binary=$2 scratch=$3
if ! command -v vim >/dev/null; then
    echo "skipped: the vim test needs vim (install vim or vim-nox)"
    exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cd "$scratch" || exit 1
failures=0

x() { printf "%${1}s" '' | tr ' ' "${2:-x}"; }
e_acute=$'\xc3\xa9'
# Lines as the viewer reads them, CR LF ended.
{
    printf '%s\r\n' 'Preamble' '@Main menu' \
        'Go to <Keys> or run |clock| now.' \
        'see |A| and <B> then |C|' \
        '|Tool| see x>' \
        '<abc|def' \
        '<a <b>>' \
        'open |to the end' \
        'open <to the end' \
        "$(x 76)yz" \
        "$(x 72)<abcdefgh>zzz" \
        "@Long $(x 80)" \
        "$(x 78 "$e_acute")"
} >sample.tsy

# check LINE COLUMN GROUP: the syntax group at that line and byte column ("" for
# none).
checks=()
check() { checks+=("$1 $2 $3"); }
check 2 1 tessaryPageLine
check 2 10 tessaryPageLine
check 3 1 ''
check 3 7 tessaryPageLink
check 3 12 tessaryPageLink
check 3 13 ''
check 3 21 tessaryProgramLink
check 3 27 tessaryProgramLink
check 3 28 ''
# A "|" before a "<" on its line is plain text; after the link a "|" opens again.
check 4 5 ''
check 4 7 ''
check 4 13 tessaryPageLink
check 4 15 tessaryPageLink
check 4 22 tessaryProgramLink
check 4 24 tessaryProgramLink
# "|" closed by a ">": a page link.
check 5 1 tessaryPageLink
check 5 6 tessaryPageLink
check 5 13 tessaryPageLink
# "<" with no ">" after it: closed by the "|".
check 6 1 tessaryProgramLink
check 6 5 tessaryProgramLink
check 6 6 ''
# Links do not nest: the first ">" closes.
check 7 1 tessaryPageLink
check 7 6 tessaryPageLink
check 7 7 ''
# Nothing closes: the link runs to the end of the line.
check 8 5 ''
check 8 6 tessaryOpenLink
check 8 16 tessaryOpenLink
check 9 6 tessaryOpenLink
check 9 16 tessaryOpenLink
# Past the window's 76 columns, and past the 80 characters read, inside a link too.
check 10 76 ''
check 10 77 tessaryBeyondWindow
check 10 78 tessaryBeyondWindow
check 11 73 tessaryPageLink
check 11 76 tessaryPageLink
check 11 77 tessaryBeyondWindow
check 11 80 tessaryBeyondWindow
check 11 81 tessaryBeyondLine
check 11 82 tessaryBeyondLine
check 11 85 tessaryBeyondLine
check 12 86 tessaryPageLine
# UTF-8: columns, not bytes (character 76 ends at byte 152).
check 13 151 ''
check 13 153 tessaryBeyondWindow

{
    echo 'let out = [&filetype, get(b:, "current_syntax", "")]'
    for entry in "${checks[@]}"; do
        read -r line column _ <<<"$entry"
        echo "call add(out, synIDattr(synID($line, $column, 1), 'name'))"
    done
    echo 'call writefile(out, "syntax.out")'
} >syntax.vim
run_vim() {
    vim -es -N -u NONE -i NONE --cmd 'set encoding=utf-8' --cmd "set runtimepath^=$vimfiles" \
        -c 'filetype on' -c 'syntax on' "$@" -c 'qa!' </dev/null >vim.log 2>&1
}
run_vim -c 'edit sample.tsy' -c 'source syntax.vim'
mapfile -t got <syntax.out 2>/dev/null
[[ ${got[0]-} == tessary ]] || { echo "FAILED: filetype is [${got[0]-}], not tessary"; failures=$((failures + 1)); }
[[ ${got[1]-} == tessary ]] || { echo "FAILED: the tessary syntax is not loaded"; failures=$((failures + 1)); }
for i in "${!checks[@]}"; do
    read -r line column expected <<<"${checks[i]}"
    actual=${got[i + 2]-missing}
    if [[ $actual != "$expected" ]]; then
        echo "FAILED: line $line column $column is [$actual], expected [$expected]"
        failures=$((failures + 1))
    fi
done

# :make with the compiler file: every message of --check, where it points.
printf '@Home\r\nsee <Nowhere>\r\n@Lost\r\nx\r\n' >quick.tsy
expected=$(PATH=$(dirname "$binary"):$PATH tessary --check quick.tsy |
    sed -E 's/^[^:]*:([0-9]+):([0-9]+): (e|w)[a-z]*: /\1 \2 \3 /')
PATH=$(dirname "$binary"):$PATH run_vim -c 'edit quick.tsy' -c 'compiler tessary' -c 'silent make' \
    -c 'call writefile(map(getqflist(), {_, e -> e.lnum . " " . e.col . " " . e.type . " " . e.text}), "quickfix.out")'
actual=$(cat quickfix.out 2>/dev/null)
if [[ $(grep -c ' e ' <<<"$expected") -lt 1 || $(grep -c ' w ' <<<"$expected") -lt 1 ]]; then
    echo "FAILED: the sample gives no error and warning: $expected"
    failures=$((failures + 1))
fi
if [[ $actual != "$expected" ]]; then
    echo "FAILED: the quickfix list after :make"
    echo "  expected: $expected"
    echo "  got:      $actual"
    failures=$((failures + 1))
fi

[[ $failures == 0 ]] && { cd / && rm -rf "$scratch"; }
[ "$failures" -eq 0 ]
