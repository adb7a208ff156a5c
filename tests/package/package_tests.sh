#!/usr/bin/env bash
# The Debian package as a user gets it, in steps that CTest runs as separate tests:
#   package_tests.sh build    DIR SOURCE               scripts/package.sh into DIR (the other steps need it)
#   package_tests.sh contents DIR TABLE                the package's files are exactly those of TABLE
#   package_tests.sh lint     DIR                      lintian, appstreamcli and desktop-file-validate are quiet
#   package_tests.sh start    DIR VERSION              the unpacked program prints its version and starts offscreen
#   package_tests.sh mime     DIR WRITER               the unpacked file type names encrypted files, renamed or not;
#                                                      the menu entry is offered for them and for text files
#   package_tests.sh control  DIR VERSION              the version carries this release; the fonts are dependencies
#   package_tests.sh again    DIR SOURCE               a second scripts/package.sh gives the same bytes
# Nothing is installed system-wide: the package is unpacked into a temporary folder. Exits with 77 (a skip)
# when a tool the step needs is missing.
set -euo pipefail

step=$1
dir=$2
shift 2
deb_path_file=$dir/deb-path

need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh run package test installs it)"
            exit 77
        fi
    done
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb() {
    [ -s "$deb_path_file" ] || fail "no package was built (the package_build test failed)"
    cat "$deb_path_file"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

unpack() {
    root=$tmp/root
    dpkg-deb -x "$(deb)" "$root"
}

case "$step" in
build)
    need dpkg-deb dpkg-shlibdeps dpkg-gencontrol
    source_dir=$1
    rm -f "$deb_path_file"
    # The package is built from scratch with Debian's flags, in a folder of its own; its output is shown only
    # when it fails.
    if ! "$source_dir/scripts/package.sh" "$dir" >"$tmp/log" 2>&1; then
        cat "$tmp/log"
        fail "scripts/package.sh failed"
    fi
    path=$(tail -n 1 "$tmp/log")
    [[ "$path" == *.deb && -s "$path" ]] || fail "scripts/package.sh did not end with the package's path: $path"
    echo "$path" >"$deb_path_file"
    echo "built $path"
    ;;

contents)
    need dpkg-deb
    table=$1
    grep -v -e '^#' -e '^$' "$table" | sort >"$tmp/expected"
    dpkg-deb -c "$(deb)" >"$tmp/listing"
    awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$tmp/listing" | sort >"$tmp/actual"
    if ! diff -u "$tmp/expected" "$tmp/actual"; then
        fail "the package's files differ from $table (- expected, + in the package)"
    fi
    awk '$2 != "root/root" { bad = 1; print "not owned by root: " $0 } END { exit bad }' "$tmp/listing" ||
        fail "files in the package belong to someone other than root"
    echo "$(wc -l <"$tmp/actual") files, as expected"
    ;;

lint)
    need dpkg-deb lintian appstreamcli desktop-file-validate
    # Warnings count as failures here; any tag that stays is overridden in packaging/debian with its reason.
    status=0
    lintian --fail-on error,warning "$(deb)" >"$tmp/lintian" 2>&1 || status=$?
    grep -v '^running with root privileges' "$tmp/lintian" || true
    [ "$status" -eq 0 ] || fail "lintian reports errors or warnings"
    unpack
    appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml ||
        fail "appstreamcli validate failed"
    # Hints are advice, not errors; desktop-file-validate prints them but fails only on errors and warnings.
    out=$(desktop-file-validate "$root/usr/share/applications/krelvo5.desktop" 2>&1) || true
    echo "$out"
    ! grep -Eq ': (error|warning):' <<<"$out" || fail "desktop-file-validate reports errors or warnings"
    ;;

start)
    need dpkg-deb timeout
    version=$1
    unpack
    program=$root/usr/bin/krelvo5
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)
    [ "$answer" = "krelvo5 $version" ] || fail "--version printed '$answer', expected 'krelvo5 $version'"
    "$program" --help | grep -q '\[FILE\]' || fail "--help does not show the [FILE] argument"
    export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=offscreen
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # Started offscreen, with or without a file, the window stays up until it is told to go.
    printf 'A note.\r\n' >"$tmp/note.txt"
    stays_up() {
        local status=0
        timeout 3 "$program" "$@" >"$tmp/out" 2>&1 || status=$?
        [ "$status" -eq 124 ] || {
            cat "$tmp/out"
            fail "krelvo5 $* ended by itself with status $status"
        }
    }
    stays_up
    stays_up "$tmp/note.txt"
    # More than one file, or an unknown option, is refused with a message.
    refused() {
        local status=0
        timeout 10 "$program" "$@" >"$tmp/out" 2>&1 || status=$?
        [ "$status" -eq 1 ] && [ -s "$tmp/out" ] || {
            cat "$tmp/out"
            fail "krelvo5 $* ended with status $status"
        }
    }
    refused "$tmp/note.txt" "$tmp/note.txt"
    refused --no-such-option
    echo "krelvo5 $version: prints its version and help, starts offscreen with and without a file, refuses bad arguments"
    ;;

control)
    need dpkg-deb
    version=$1
    # 5.0.0-1~deb12u1 on Debian 12, 5.0.0-1~deb13u1 on Debian 13: packages of several releases side by side.
    expected=$(
        . /etc/os-release
        case "$ID" in
        debian) echo "$version-1~deb${VERSION_ID}u1" ;;
        ubuntu) echo "$version-1~ubuntu${VERSION_ID}.1" ;;
        *) echo "$version-1" ;;
        esac
    )
    got=$(dpkg-deb -f "$(deb)" Version)
    [ "$got" = "$expected" ] || fail "the package's version is $got, expected $expected"
    [[ "$(deb)" == *"_${expected}_"* ]] || fail "the package's file name $(deb) does not carry $expected"
    depends=$(dpkg-deb -f "$(deb)" Depends)
    echo "Depends: $depends"
    # Liberation Sans Narrow is a package of its own from Liberation 2 on; Liberation Mono stands in for Courier New.
    grep -q 'fonts-liberation-sans-narrow | fonts-liberation (<< 1:2)' <<<"$depends" ||
        fail "the package does not depend on Liberation Sans Narrow"
    grep -Eq '(^|, )fonts-liberation(,|$)' <<<"$depends" || fail "the package does not depend on fonts-liberation"
    recommends=$(dpkg-deb -f "$(deb)" Recommends)
    echo "Recommends: $recommends"
    # Qt's standard buttons and dialogs in the desktop's language.
    grep -Eq '(^|, )qt6-translations-l10n(,|$)' <<<"$recommends" ||
        fail "the package does not recommend qt6-translations-l10n"
    echo "version $got"
    ;;

again)
    need dpkg-deb dpkg-shlibdeps dpkg-gencontrol cmp
    source_dir=$1
    again=$dir-again
    rm -rf "$again"
    if ! "$source_dir/scripts/package.sh" "$again" >"$tmp/log" 2>&1; then
        cat "$tmp/log"
        fail "the second scripts/package.sh failed"
    fi
    second=$(tail -n 1 "$tmp/log")
    if ! cmp "$(deb)" "$second"; then
        # What differs: the members' headers, then the files' times, owners and modes.
        for f in "$(deb)" "$second"; do
            echo "== $f"
            ar tv "$f" || true
            dpkg-deb --fsys-tarfile "$f" | tar -tv --full-time >"$tmp/$(basename "$(dirname "$f")").list" || true
        done
        diff "$tmp"/*.list || true
        fail "two builds of the same commit differ"
    fi
    size=$(stat -c %s "$second")
    rm -rf "$again"
    echo "two builds in two folders gave the same $size bytes"
    ;;

mime)
    need dpkg-deb update-mime-database xdg-mime mimetype update-desktop-database
    writer=$1
    unpack
    XDG_DATA_DIRS=$root/usr/share update-mime-database "$root/usr/share/mime"
    "$writer" "$tmp/secret.kr5"
    cp "$tmp/secret.kr5" "$tmp/secret.txt"
    printf 'Just a note, nothing hidden.\r\n' >"$tmp/note.txt"
    # xdg-mime asks the generic shared-mime-info reader, which sees the unpacked tree before the system's.
    query() {
        env -i PATH="$PATH" HOME="$tmp" XDG_CURRENT_DESKTOP=X-Generic XDG_DATA_HOME="$tmp/data-home" \
            XDG_DATA_DIRS="$root/usr/share:/usr/local/share:/usr/share" xdg-mime query filetype "$1"
    }
    expect() {
        local got
        got=$(query "$1")
        [ "$got" = "$2" ] || fail "xdg-mime names $(basename "$1") '$got', expected '$2'"
        echo "$(basename "$1"): $got"
    }
    expect "$tmp/secret.kr5" application/x-krelvo5-encrypted
    expect "$tmp/secret.txt" application/x-krelvo5-encrypted
    expect "$tmp/note.txt" text/plain
    # Open With: a file manager offers the programs that the desktop database lists for a file's type.
    update-desktop-database "$root/usr/share/applications"
    for type in application/x-krelvo5-encrypted text/plain; do
        grep -qx "$type=krelvo5.desktop;" "$root/usr/share/applications/mimeinfo.cache" ||
            fail "the menu entry is not offered for $type"
        echo "offered for $type"
    done
    ;;

*)
    fail "unknown step '$step'"
    ;;
esac
