#!/bin/bash
# The bash completion, driven through bash-completion's own functions as bash
# calls them: COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT set, the function
# called, COMPREPLY compared. Documents come from the current directory, from
# TESSARYPATH and from the guide directory of the tessary found on PATH.
# Usage: completion_test.sh COMPLETION_SCRIPT TESSARY SCRATCH_DIR
set -u
script=$1 binary=$2 scratch=$3
framework=/usr/share/bash-completion/bash_completion
if [[ ! -r $framework ]]; then
    echo "skipped: the completion test needs bash-completion (install bash-completion)"
    exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
scratch=$(cd "$scratch" && pwd -P)
failures=0

# An installation: the program in bin/, the guide beside it in share/tessary/.
mkdir -p "$scratch/root/bin" "$scratch/root/share/tessary" "$scratch/work/sub" \
    "$scratch/work/html site" "$scratch/path1" "$scratch/path2" || exit 1
cp "$binary" "$scratch/root/bin/tessary" || exit 1
printf '@Guide\nx\n' >"$scratch/root/share/tessary/tesshelp.tsy"
printf '@Far\nx\n' >"$scratch/path1/far.tsy"
printf '@Farther\nx\n' >"$scratch/path2/farther.tsy"
printf 'not a document\n' >"$scratch/path2/notes.txt"
cd "$scratch/work" || exit 1
printf 'Preamble\r\n@Main menu\r\nx\r\n@Keys\r\n@Key: colon\r\n@a=b\r\n@$(touch pwned)\r\n@Main menu\r\nend\r\n' \
    >guide.tsy
printf '@First page\nx\n' >"my notes.tsy"
printf '@Deep\nx\n' >sub/deep.tsy
printf 'text\n' >other.txt
printf 'text\n' >GUIDE.TXT

export PATH=$scratch/root/bin:$PATH TESSARYPATH=":$scratch/path1::$scratch/path2:"
# shellcheck source=/dev/null
source "$framework" || exit 1
# shellcheck source=/dev/null
source "$script" || exit 1

# complete LINE: the sorted completions of the last word of LINE, one a line, the
# words split as readline splits them (at blanks outside quotes, and around ":"
# and "=").
complete_line() {
    local line=$1 word= words=() i character quote=
    for ((i = 0; i < ${#line}; i++)); do
        character=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$character
            [[ $character == "$quote" ]] && quote=
        elif [[ $character == '\' ]]; then
            word+=${line:i:2}
            ((i++))
        elif [[ $character == "'" || $character == '"' ]]; then
            word+=$character quote=$character
        elif [[ $character == ' ' ]]; then
            [[ -n $word ]] && words+=("$word")
            word=
        elif [[ $character == ':' || $character == '=' ]]; then
            [[ -n $word ]] && words+=("$word")
            words+=("$character")
            word=
        else
            word+=$character
        fi
    done
    words+=("$word")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _tessary tessary "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect LINE COMPLETIONS...: the completions of LINE are exactly those given.
expect() {
    local line=$1 actual expected
    shift
    actual=$(complete_line "$line")
    expected=$( (($#)) && printf '%s\n' "$@" | LC_ALL=C sort)
    if [[ $actual != "$expected" ]]; then
        echo "FAILED: completing [$line]"
        echo "  expected: $(tr '\n' '|' <<<"$expected")"
        echo "  got:      $(tr '\n' '|' <<<"$actual")"
        failures=$((failures + 1))
    fi
}

# Options: every option --help names is offered, and nothing hidden is.
expect 'tessary --' --check --dump --help --html --version --watch --no-watch --
expect 'tessary -' --check --dump --help --html --version --watch --no-watch -- -h -
expect 'tessary --check --w' --watch
expect 'tessary --d' --dump
helped=$("$binary" --help | grep -oE '(^|[ ,|[])-(h|-[a-z][a-z-]*|-)([] ,|]|$)' |
    grep -oE -- '-(h|-[a-z][a-z-]*|-)' | LC_ALL=C sort -u)
[[ -n $helped ]] || { echo "FAILED: no option found in --help"; failures=$((failures + 1)); }
offered=$(complete_line 'tessary -')
for option in $helped; do
    grep -qxF -- "$option" <<<"$offered" ||
        { echo "FAILED: $option is in --help but not completed"; failures=$((failures + 1)); }
done

# The viewer's document: here, along TESSARYPATH and beside the installed guide,
# each with and without ".tsy"; directories to go into; nothing else.
expect 'tessary ' guide guide.tsy 'my notes' 'my notes.tsy' sub 'html site' far far.tsy \
    farther farther.tsy tesshelp tesshelp.tsy
expect 'tessary gu' guide guide.tsy
expect 'tessary guide.' guide.tsy
expect 'tessary my\ n' 'my notes' 'my notes.tsy'
expect "tessary 'my n" 'my notes' 'my notes.tsy'
expect 'tessary tessh' tesshelp tesshelp.tsy
expect 'tessary sub/' sub/deep sub/deep.tsy
expect 'tessary -- f' far far.tsy farther farther.tsy
expect 'tessary nothing'
# The tools take files: nothing from the search.
expect 'tessary --check ' guide guide.tsy 'my notes' 'my notes.tsy' sub 'html site'
expect 'tessary --check guide.tsy f'
expect 'tessary --dump ' guide guide.tsy 'my notes' 'my notes.tsy' sub 'html site'
expect 'tessary --html guide ' 'html site' sub

# Page names, as the program lists them, quoted for the shell.
expect 'tessary --dump guide ' 'Main\ menu' Keys 'Key:\ colon' a=b '\$\(touch\ pwned\)'
expect 'tessary --dump guide.tsy Ma' 'Main\ menu'
expect 'tessary --dump guide Key' Keys 'Key:\ colon'
expect 'tessary --dump guide Key:' '\ colon'
expect 'tessary --dump guide a=' b
expect "tessary --dump 'my notes' " 'First\ page'
# In a quote the words go in as they are (readline closes the quote).
expect "tessary --dump guide 'Ma" 'Main menu'
expect "tessary --dump guide 'Key: c" 'Key: colon'
expect 'tessary --dump guide "Ma' 'Main menu'
expect 'tessary --dump guide "\$(' '\$(touch pwned)'
expect "tessary --dump guide '\$(" '$(touch pwned)'
expect 'tessary --dump my\ notes.tsy F' 'First\ page'
expect 'tessary --dump sub/deep ' Deep
expect 'tessary --dump missing '
expect 'tessary --dump guide Keys '
expect 'tessary --dump $(touch\ pwned2) '

# The viewer's page after its document, as --dump's; the switches around them.
expect 'tessary guide ' 'Main\ menu' Keys 'Key:\ colon' a=b '\$\(touch\ pwned\)'
expect 'tessary guide.tsy Ma' 'Main\ menu'
expect "tessary guide 'Key: c" 'Key: colon'
expect 'tessary /n1f guide /l1e Key' Keys 'Key:\ colon'
expect 'tessary -- guide K' Keys 'Key:\ colon'
expect 'tessary guide Keys ' /N /L /S /B /43
expect 'tessary guide Keys /n1f K'
expect 'tessary - K'
# --help names the page where the completion offers it: right after the document.
"$binary" --help | head -n 1 | grep -qF '[DOCUMENT | -] [PAGE] [/Nxx]' ||
    { echo "FAILED: --help does not name the viewer's PAGE after its DOCUMENT"; failures=$((failures + 1)); }

# Switches, after the document or on their own, in the case typed.
expect 'tessary guide /' /N /L /S /B /43
expect 'tessary guide /n' /n
expect 'tessary guide /4' /43
expect 'tessary guide /N1f /l' /l
expect 'tessary /' /N /L /S /B /43
expect 'tessary - /b' /b
expect 'tessary -- guide ' 'Main\ menu' Keys 'Key:\ colon' a=b '\$\(touch\ pwned\)'
expect 'tessary -- guide Keys ' /N /L /S /B /43
expect 'tessary --help '
expect 'tessary --version '

# Completing ran nothing the words hold and wrote no index.
for planted in pwned pwned2; do
    [[ -e $planted ]] && { echo "FAILED: completing ran \"touch $planted\""; failures=$((failures + 1)); }
done
if [[ -n $(find "$scratch" -name '*.ndx') ]]; then
    echo "FAILED: completing wrote an index: $(find "$scratch" -name '*.ndx')"
    failures=$((failures + 1))
fi

[[ $failures == 0 ]] && rm -rf "$scratch"
[ "$failures" -eq 0 ]
