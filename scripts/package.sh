#!/usr/bin/env bash
# Builds a Debian package of Krelvo 5 for this machine from a Release build with Debian's hardening flags, and
# prints the package's path as its last line.
#   scripts/package.sh [BUILD_DIR]    build folder, default build-package; the .deb is written into it
# The package holds everything `cmake --install` installs under /usr, plus what Debian asks of every package:
# the copyright file, the changelog, md5sums, and dependencies computed from the binaries by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
scripts/install-deps.sh run package
build=$(realpath -m "${1:-build-package}")
# dpkg-shlibdeps and dpkg-gencontrol expect a source-like folder with the package's tree in debian/krelvo5.
work=$build/debian-work
stage=$work/debian/krelvo5
umask 022

# The Debian version is the project's version with Debian revision 1; the changelog must agree.
version=$(sed -n 's/^project(Krelvo5 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
if [ "$changelog_version" != "$version-1" ]; then
    echo "package.sh: packaging/debian/changelog is at $changelog_version, the project at $version" >&2
    exit 1
fi

# Debian's hardening and optimisation flags, as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRELVO_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$work"
DESTDIR=$stage cmake --install "$build" >/dev/null
# Stripped as dh_strip does it, with the compiler's comments and notes gone too.
find "$stage/usr/bin" -type f -perm -u+x -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +

# Manual pages compressed as Debian keeps them; the Debian changelog, copyright and lintian overrides.
find "$stage/usr/share/man" -type f -name '*.[1-9]' -exec gzip -9n {} +
doc=$stage/usr/share/doc/krelvo5
install -d "$doc" "$work/debian"
gzip -9nc packaging/debian/changelog >"$doc/changelog.Debian.gz"
install -m 0644 packaging/debian/copyright "$doc/copyright"
if [ -s packaging/debian/krelvo5.lintian-overrides ]; then
    install -D -m 0644 packaging/debian/krelvo5.lintian-overrides "$stage/usr/share/lintian/overrides/krelvo5"
fi

cp packaging/debian/control packaging/debian/changelog "$work/debian/"
install -d "$stage/DEBIAN"
(cd "$work" && dpkg-shlibdeps -Tdebian/substvars debian/krelvo5/usr/bin/*)
(cd "$work" && dpkg-gencontrol -pkrelvo5 -Pdebian/krelvo5 -Tdebian/substvars)
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$build/krelvo5_${version}-1_$(dpkg-architecture -qDEB_HOST_ARCH).deb
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
