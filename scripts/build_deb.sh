#!/bin/sh
# Makes the Debian package from a tree that `make install DESTDIR=STAGE PREFIX=/usr`
# filled, then runs lintian on it: OUTPUT_DIR/tessary_VERSION_ARCH.deb.
#
#   scripts/build_deb.sh STAGE OUTPUT_DIR     # `make deb` runs it
#
# Needs dpkg-dev (dpkg-shlibdeps) and lintian; LINTIAN and DPKG_SHLIBDEPS name
# them elsewhere.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "$1" && pwd)
output=$(cd "$2" && pwd)
lintian=${LINTIAN:-lintian}
shlibdeps=${DPKG_SHLIBDEPS:-dpkg-shlibdeps}
debian=$root/docs/debian
binary=$stage/usr/bin/tessary

[ -x "$binary" ] || { echo "build_deb: no $binary: run make install first" >&2; exit 1; }
# "Tessary V1.4" gives 1.4, the version of the changelog's latest entry.
version=$("$binary" --version | sed -n 's/^Tessary V\([0-9][0-9.]*\)$/\1/p')
changelogVersion=$(sed -n '1s/^tessary (\([^)]*\)).*/\1/p' "$debian/changelog")
if [ -z "$version" ] || [ "$version" != "$changelogVersion" ]; then
  echo "build_deb: the binary's version ($version) is not the changelog's ($changelogVersion)" >&2
  exit 1
fi
architecture=$(dpkg --print-architecture)
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$debian/changelog" | head -n 1)
package=$output/tessary_${version}_${architecture}.deb

# What Debian adds to an installed tree: the binary without the compiler's notes,
# the man page gzipped, the documentation
# directory, the maintainer scripts; every directory 0755, every file 0644 but the
# programs, whatever the umask made of them.
strip --remove-section=.comment --remove-section=.note "$binary"
man=$stage/usr/share/man/man1/tessary.1
gzip -9nf "$man"
doc=$stage/usr/share/doc/tessary
mkdir -p "$doc"
cp "$debian/copyright" "$doc/copyright"
gzip -9nc "$debian/changelog" >"$doc/changelog.gz"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$binary"

# The libraries the binary loads, or none for a static binary. ncurses is linked in
# wherever its static archive is installed, the overrides say why.
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
mkdir "$control/debian"
printf 'Source: tessary\n\nPackage: tessary\nArchitecture: any\n' >"$control/debian/control"
depends=$(cd "$control" && "$shlibdeps" -O -e"$binary" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
if readelf -d "$binary" | grep -q NEEDED && [ -z "$depends" ]; then
  echo "build_deb: dpkg-shlibdeps found no dependency" >&2
  exit 1
fi
overrides=$stage/usr/share/lintian/overrides
mkdir -p "$overrides"
cp "$debian/lintian-overrides" "$overrides/tessary"
chmod 0755 "$stage/usr/share/lintian" "$overrides"
chmod 0644 "$overrides/tessary"

rm -rf "$stage/DEBIAN"
mkdir -m 0755 "$stage/DEBIAN"
size=$(du -sk --apparent-size --exclude=DEBIAN "$stage" | cut -f 1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" \
    -e "s/@MAINTAINER@/$maintainer/" -e "s/@INSTALLED_SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" -e '/^Depends: $/d' "$debian/control.in" >"$stage/DEBIAN/control"
for script in postinst postrm; do
  install -m 0755 "$debian/$script" "$stage/DEBIAN/$script"
done
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "built $package"
# Errors fail; warnings and the rest are shown.
"$lintian" --fail-on error --display-level '>=info' "$package"
echo "lintian: no error"
