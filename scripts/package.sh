#!/usr/bin/env bash
# Builds a Debian package of Krelvo 5 for the release this machine runs from a Release build with Debian's hardening
# flags, and prints the package's path as its last line.
#   scripts/package.sh [BUILD_DIR]    build folder, default build-package; the .deb is written into it
# The package holds everything `cmake --install` installs under /usr, plus what Debian asks of every package:
# the copyright file, the changelog, md5sums, and dependencies computed from the binaries by dpkg-shlibdeps, so
# they name this release's libraries. Its version carries the release (5.0.0-1~deb12u1, 5.0.0-1~deb13u1), so that
# the packages of several releases can sit in one folder.
# Two runs on the same commit give the same bytes: every time in the package is SOURCE_DATE_EPOCH, by default
# the time of the last commit (the changelog's date outside a git checkout).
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

# The release's suffix, as Debian's own updates and backports number theirs.
release_suffix=$(
    . /etc/os-release
    case "${ID:-}" in
    debian) [ -n "${VERSION_ID:-}" ] && echo "~deb${VERSION_ID}u1" ;;
    ubuntu) [ -n "${VERSION_ID:-}" ] && echo "~ubuntu${VERSION_ID}.1" ;;
    esac
) || true
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-unstable}")
if [ -z "$release_suffix" ]; then
    echo "package.sh: $(. /etc/os-release && echo "${PRETTY_NAME:-this system}") is no known release;" \
        "the version gets no release suffix" >&2
fi
deb_version=$version-1$release_suffix

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null) ||
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/debian/changelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH
# Qt's resource compiler records the files' times unless told otherwise.
export QT_RCC_SOURCE_DATE_OVERRIDE=$SOURCE_DATE_EPOCH

# Debian's hardening and optimisation flags, as a Debian build would use them; the build folder's name stays out
# of the binaries.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$build=."
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRELVO_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
# The resource compiler's output records SOURCE_DATE_EPOCH, which changes with every commit while the resources
# themselves may not: a folder used for an earlier commit would keep that commit's time.
find "$build" -path '*_autogen/*' -name 'qrc_*.cpp' -delete
cmake --build "$build" -j"$(nproc)"

rm -rf "$work"
DESTDIR=$stage cmake --install "$build" >/dev/null
# Stripped as dh_strip does it, with the compiler's comments and notes gone too.
find "$stage/usr/bin" -type f -perm -u+x -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +

# Manual pages compressed as Debian keeps them; the Debian changelog, copyright and lintian overrides.
find "$stage/usr/share/man" -type f -name '*.[1-9]' -exec gzip -9n {} +
doc=$stage/usr/share/doc/krelvo5
install -d "$doc" "$work/debian"
# The changelog gains an entry for this release's build, dated SOURCE_DATE_EPOCH.
{
    if [ -n "$release_suffix" ]; then
        echo "krelvo5 ($deb_version) $codename; urgency=medium"
        echo
        echo "  * Built for $(. /etc/os-release && echo "${PRETTY_NAME:-this release}")."
        echo
        echo " -- $(dpkg-parsechangelog -l packaging/debian/changelog -S Maintainer)  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
        echo
    fi
    cat packaging/debian/changelog
} >"$work/debian/changelog"
gzip -9nc "$work/debian/changelog" >"$doc/changelog.Debian.gz"
install -m 0644 packaging/debian/copyright "$doc/copyright"
if [ -s packaging/debian/krelvo5.lintian-overrides ]; then
    install -D -m 0644 packaging/debian/krelvo5.lintian-overrides "$stage/usr/share/lintian/overrides/krelvo5"
fi

cp packaging/debian/control "$work/debian/"
install -d "$stage/DEBIAN"
(cd "$work" && dpkg-shlibdeps -Tdebian/substvars debian/krelvo5/usr/bin/*)
(cd "$work" && dpkg-gencontrol -pkrelvo5 -Pdebian/krelvo5 -Tdebian/substvars)
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
# Every time in the tree is SOURCE_DATE_EPOCH: clamping only later ones would keep the time of a file that an
# earlier build in the same folder made and this one installed unchanged.
find "$stage" -print0 | xargs -0r touch --no-dereference --date="@$SOURCE_DATE_EPOCH"

deb=$build/krelvo5_${deb_version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
rm -f "$build"/krelvo5_*.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
