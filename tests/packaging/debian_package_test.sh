#!/bin/bash
# `make deb`: the package holds exactly the files it should, with their modes, a
# control file that tells the truth about the binary, maintainer scripts that
# write and remove the guide's index, and lintian finds no error. Without dpkg-dev
# or lintian it stops at once with one line naming them.
# Usage: debian_package_test.sh MAKE SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -u
make=$1 source=$2 build=$3 scratch=$4
unset MAKEFLAGS MFLAGS MAKELEVEL
for needed in dpkg-shlibdeps:dpkg-dev lintian:lintian; do
    if ! command -v "${needed%%:*}" >/dev/null; then
        echo "skipped: the package test needs ${needed#*:} (install ${needed#*:})"
        exit 77
    fi
done
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# Missing tools: one line naming every missing package, nothing built.
for missing in "LINTIAN=/nonexistent/lintian:lintian" "DPKG_SHLIBDEPS=/nonexistent/x:dpkg-dev" \
    "LINTIAN=/nonexistent/lintian DPKG_SHLIBDEPS=/nonexistent/x:dpkg-dev lintian"; do
    packages=${missing#*:}
    # shellcheck disable=SC2086
    if output=$("$make" -C "$source" --no-print-directory deb BUILD="$scratch/none" ${missing%%:*} 2>&1); then
        fail "make deb with ${missing%%:*} succeeded"
    fi
    [[ $(head -n 1 <<<"$output") == "make deb needs $packages: install $packages" &&
        $(grep -c install <<<"$output") == 1 ]] || fail "make deb with ${missing%%:*} said: $output"
    [[ -e $scratch/none ]] && fail "make deb with ${missing%%:*} configured or built before stopping"
done

if ! "$make" -C "$source" --no-print-directory deb BUILD="$build" JOBS=2 >"$scratch/deb.log" 2>&1; then
    cat "$scratch/deb.log"
    fail "make deb failed"
    exit 1
fi
version=$("$build/tessary" --version | sed 's/^Tessary V//')
architecture=$(dpkg --print-architecture)
package=$build/tessary_${version}_${architecture}.deb
[[ -f $package ]] || { fail "no $package"; exit 1; }
grep -q '^E:' "$scratch/deb.log" && fail "lintian reports errors: $(grep '^E:' "$scratch/deb.log")"
grep -qx 'lintian: no error' "$scratch/deb.log" || fail "make deb did not run lintian to the end"

# Every file and directory, with its mode and owner.
listing=$(dpkg-deb -c "$package" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k 3)
static=$(readelf -d "$build/tessary" | grep -q NEEDED || echo yes)
expected=$(
    {
        for directory in ./ ./usr/ ./usr/bin/ ./usr/share/ ./usr/share/bash-completion/ \
            ./usr/share/bash-completion/completions/ ./usr/share/doc/ ./usr/share/doc/tessary/ \
            ./usr/share/man/ ./usr/share/man/man1/ ./usr/share/tessary/ ./usr/share/vim/ \
            ./usr/share/vim/vimfiles/ ./usr/share/vim/vimfiles/compiler/ \
            ./usr/share/vim/vimfiles/ftdetect/ ./usr/share/vim/vimfiles/syntax/; do
            echo "drwxr-xr-x root/root $directory"
        done
        echo "-rwxr-xr-x root/root ./usr/bin/tessary"
        for file in bash-completion/completions/tessary doc/tessary/changelog.gz \
            doc/tessary/copyright man/man1/tessary.1.gz tessary/tesshelp.ndx tessary/tesshelp.tsy \
            vim/vimfiles/compiler/tessary.vim vim/vimfiles/ftdetect/tessary.vim \
            vim/vimfiles/syntax/tessary.vim; do
            echo "-rw-r--r-- root/root ./usr/share/$file"
        done
        echo "drwxr-xr-x root/root ./usr/share/lintian/"
        echo "drwxr-xr-x root/root ./usr/share/lintian/overrides/"
        echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/tessary"
    } | LC_ALL=C sort -k 3
)
[[ $listing == "$expected" ]] || fail "the package holds:
$listing
expected:
$expected"

# The control file: name, this binary's version and architecture, the size of
# what it installs, the libraries it loads (none when static).
field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == tessary ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the binary says $version"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Recommends) == bash-completion ]] || fail "Recommends: $(field Recommends)"
unpacked=$scratch/unpacked
dpkg-deb -x "$package" "$unpacked" || fail "dpkg-deb -x"
dpkg-deb -e "$package" "$scratch/control" || fail "dpkg-deb -e"
size=$(du -sk --apparent-size "$unpacked" | cut -f 1)
[[ $(field Installed-Size) == "$size" ]] || fail "Installed-Size: $(field Installed-Size), unpacked $size"
if [[ $static == yes ]]; then
    [[ -z $(field Depends) ]] || fail "a static binary depends on: $(field Depends)"
else
    [[ $(field Depends) == *libc6* ]] || fail "Depends: [$(field Depends)] lacks the C library"
fi
(cd "$unpacked" && md5sum --quiet -c "$scratch/control/md5sums") || fail "md5sums do not match"

# The files are the sources': the man page gzipped, the binary stripped.
zcat "$unpacked/usr/share/man/man1/tessary.1.gz" | cmp -s - "$source/docs/tessary.1" ||
    fail "the man page is not docs/tessary.1"
for file in tessary/tesshelp.tsy:docs/tesshelp.tsy bash-completion/completions/tessary:docs/completion/tessary \
    vim/vimfiles/syntax/tessary.vim:docs/vim/syntax/tessary.vim doc/tessary/copyright:docs/debian/copyright \
    lintian/overrides/tessary:docs/debian/lintian-overrides; do
    cmp -s "$unpacked/usr/share/${file%%:*}" "$source/${file#*:}" || fail "${file%%:*} is not ${file#*:}"
done
readelf -S -W "$unpacked/usr/bin/tessary" | grep -qE '\.symtab|\.debug_|\.comment' &&
    fail "the packaged binary is not stripped"
"$unpacked/usr/bin/tessary" --version | grep -qx "Tessary V$version" || fail "the packaged binary does not run"

# Unpacked anywhere, the binary finds the guide beside it.
guide=$unpacked/usr/share/tessary/tesshelp
[[ $(cd / && TESSARYPATH= "$unpacked/usr/bin/tessary" --dump "$guide" | head -n 1) == "Tessary guide" ]] ||
    fail "the packaged guide does not dump"

# postinst writes the index after the guide's last change (dpkg has just unpacked
# it: a new status change), byte for byte the viewer's; postrm removes it.
expectedIndex=$scratch/expected.ndx
"$build/tessary" --write-index "$guide.tsy" "$expectedIndex" || fail "--write-index"
sleep 0.05
chmod 0644 "$guide.tsy" # a status change, as unpacking makes
rm -f "$guide.ndx"
(umask 077 && DPKG_ROOT=$unpacked sh "$scratch/control/postinst" configure) || fail "postinst configure"
if [[ ! -f $guide.ndx ]]; then
    fail "postinst wrote no index"
else
    cmp -s "$guide.ndx" "$expectedIndex" || fail "postinst's index is not the viewer's"
    [[ $(stat -c %a "$guide.ndx") == 644 ]] || fail "postinst's index has mode $(stat -c %a "$guide.ndx")"
    guideChanged=$(stat -c %.9Z "$guide.tsy") indexModified=$(stat -c %.9Y "$guide.ndx")
    [[ $(printf '%s\n' "$guideChanged" "$indexModified" | sort -V | tail -n 1) == "$indexModified" &&
        $guideChanged != "$indexModified" ]] ||
        fail "postinst's index (written $indexModified) is not later than the guide (changed $guideChanged)"
fi
DPKG_ROOT=$unpacked sh "$scratch/control/postrm" upgrade || fail "postrm upgrade"
[[ -f $guide.ndx ]] || fail "postrm upgrade removed the index"
DPKG_ROOT=$unpacked sh "$scratch/control/postrm" remove || fail "postrm remove"
[[ -e $guide.ndx ]] && fail "postrm remove left the index"

[[ $failures == 0 ]] && rm -rf "$scratch"
[ "$failures" -eq 0 ]
