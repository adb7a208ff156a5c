#!/usr/bin/env bash
# The README's pipelines that move .kr5 files to a stronger tool, or to another keyword, through
# `kr5 decrypt --binary`: each one run as written there, its result read back and compared byte for byte with what
# the .kr5 file holds, and no file but the new one left beside the old.
#   pipeline_tests.sh KR5
# Exits with 77 (a skip) when age or gpg is missing.
set -euo pipefail

# The pipelines call kr5 by its name, as the README writes them.
PATH=$(dirname "$(realpath "$1")"):$PATH
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in age age-keygen gpg gpgconf; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (scripts/install-deps.sh run package test installs it)"
        exit 77
    }
done

work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
cleanup() {
    gpgconf --kill all >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 0700 "$GNUPGHOME" "$work/keys" "$work/files"
cd "$work/files"
printf 'Sesame, open\n' >../keys/kr5key
printf 'Another keyword\n' >../keys/newkey
printf 'a long gpg passphrase\n' >../keys/gpgpass
age-keygen -o ../keys/age.txt 2>/dev/null
recipient=$(age-keygen -y ../keys/age.txt)

# A text with Windows-1252 letters and CR LF lines as the window writes it, and a file of every byte.
printf 'Dear John,\r\ncaf\xe9 at noon\r\n\x80 10\r\n' >../letter.txt
kr5 encrypt --keyword-file ../keys/kr5key -o letter.kr5 ../letter.txt
for i in $(seq 0 255); do printf "\\x$(printf %02x "$i")"; done >../bytes.bin
kr5 encrypt --binary --keyword-file ../keys/kr5key -o bytes.kr5 ../bytes.bin
[ "$(wc -c <../bytes.bin)" -eq 256 ] || fail "the file of every byte is not 256 bytes"

# What each .kr5 file holds, to compare with.
holds() {
    kr5 decrypt --binary --keyword-file ../keys/kr5key "$1"
}
only_files() {
    local got
    got=$(ls -A | paste -sd ' ')
    [ "$got" = "$*" ] || fail "the folder holds '$got', expected '$*'"
}

for name in letter bytes; do
    # To age, for a recipient key.
    kr5 decrypt --binary --keyword-file ../keys/kr5key "$name.kr5" | age -r "$recipient" -o "$name.age"
    cmp <(age -d -i ../keys/age.txt "$name.age") <(holds "$name.kr5") || fail "$name: age gives other bytes back"
    # To gpg, symmetric, the passphrase read from descriptor 3.
    kr5 decrypt --binary --keyword-file ../keys/kr5key "$name.kr5" |
        gpg --batch --pinentry-mode loopback --passphrase-fd 3 --no-symkey-cache --symmetric \
            --cipher-algo AES256 -o "$name.gpg" 3<../keys/gpgpass
    cmp <(gpg --batch --pinentry-mode loopback --passphrase-fd 3 --no-symkey-cache -d "$name.gpg" \
        3<../keys/gpgpass) <(holds "$name.kr5") || fail "$name: gpg gives other bytes back"
    # To another keyword, into a new file beside the old one.
    kr5 decrypt --binary --keyword-file ../keys/kr5key "$name.kr5" |
        kr5 encrypt --binary --keyword-file ../keys/newkey -o "$name.new.kr5"
    cmp <(kr5 decrypt --binary --keyword-file ../keys/newkey "$name.new.kr5") <(holds "$name.kr5") ||
        fail "$name: the new keyword gives other bytes back"
done
only_files bytes.age bytes.gpg bytes.kr5 bytes.new.kr5 letter.age letter.gpg letter.kr5 letter.new.kr5
cmp <(kr5 decrypt --binary --keyword-file ../keys/newkey bytes.new.kr5) ../bytes.bin || fail "every byte: not given back"

# A file that fails part-way fails the whole pipeline (pipefail), though the tool after it saw a complete stream.
head -c 60 letter.kr5 >cut.kr5
if kr5 decrypt --binary --keyword-file ../keys/kr5key cut.kr5 2>/dev/null | age -r "$recipient" -o cut.age; then
    fail "a cut-short file went through the pipeline without a failure"
fi
echo "age, gpg and a new keyword each give back the bytes the .kr5 files hold"
