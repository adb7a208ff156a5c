#!/usr/bin/env bash
# The bash completions made at build time, run by bash itself on a few command lines in a folder of files.
#   completion_tests.sh COMPLETIONS_DIR KR5   the folder holding the scripts named kr5 and (unless the build is
#                                             core only) krelvo5; the kr5 program
set -eo pipefail
export LC_ALL=C

dir=$(realpath "$1")
kr5=$(realpath "$2")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir notes 'two words'
touch letter.kr5 letter.txt list.kr5 photo.jpg notes/a.kr5 'two words/b.kr5' 'my file.kr5'

# Completes LINE (the cursor at its end) as bash would: its words split at blanks outside quotes and at '=' as
# COMP_WORDBREAKS does, each word as typed (quotes and backslashes kept). Prints the candidates sorted, on one line.
complete_line() {
    local line=$1 word= quote= c i
    local -a words=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -z $quote && $c == '\' ]]; then
            word+=$c${line:i+1:1}
            i=$((i + 1))
        elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
            quote=$c
            word+=$c
        elif [[ -n $quote && $c == "$quote" ]]; then
            quote=
            word+=$c
        elif [[ -z $quote && $c == ' ' ]]; then
            [[ -n $word ]] && words+=("$word")
            word=
        elif [[ -z $quote && $c == = ]]; then
            [[ -n $word ]] && words+=("$word")
            words+=(=)
            word=
        else
            word+=$c
        fi
    done
    words+=("$word")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    local function
    function=$(complete -p "${words[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

expect() {
    local got
    got=$(complete_line "$1")
    [ "$got" = "$2" ] || fail "'$1' completes to '$got', expected '$2'"
    echo "ok: '$1' -> '$got'"
}

# shellcheck source=/dev/null
source "$dir/kr5"
expect 'kr5 ' 'check decrypt encrypt'
expect 'kr5 de' 'decrypt'
expect 'kr5 -' '--help --version -h -v'
expect 'kr5 encrypt --k' '--keyword-fd --keyword-file'
# Given once, an option is not offered again, nor its alternatives.
expect 'kr5 encrypt --keyword-file key --' '--binary --force --help --output --quiet'
expect 'kr5 decrypt -o out --binary -' '--force --help --keyword-fd --keyword-file --quiet -h -q'
expect 'kr5 check -' '--help -h'
# A descriptor's number is left to the user; a file option's value is any file.
expect 'kr5 decrypt --keyword-fd ' ''
expect 'kr5 decrypt --keyword-fd=' ''
expect 'kr5 encrypt --output=let' 'letter.kr5 letter.txt'
expect 'kr5 encrypt --keyword-file p' 'photo.jpg'
# Files: .kr5 first (with the folders) for decrypt and check, any file for encrypt.
expect 'kr5 decrypt ' 'letter.kr5 list.kr5 my file.kr5 notes two words'
expect 'kr5 decrypt l' 'letter.kr5 list.kr5'
expect 'kr5 check --help letter.kr5 l' 'letter.kr5 list.kr5'
expect 'kr5 decrypt p' 'photo.jpg'
expect 'kr5 decrypt my\ ' 'my file.kr5'
expect "kr5 check 'two" 'two words'
expect 'kr5 decrypt notes/' 'notes/a.kr5'
expect 'kr5 encrypt l' 'letter.kr5 letter.txt list.kr5'
expect 'kr5 encrypt -- -' ''
expect 'kr5 unknown -' ''
# Every option a command's --help shows, and no other.
for command in encrypt decrypt check; do
    shown=$("$kr5" "$command" --help | sed -n 's/^  \(-[^ ,]*\)\(, \(-[^ ,]*\)\)\{0,1\}.*/\1 \3/p' | tr ' ' '\n' |
        grep . | sort | paste -sd ' ')
    [ -n "$shown" ] || fail "kr5 $command --help shows no options"
    expect "kr5 $command -" "$shown"
done

if [ -f "$dir/krelvo5" ]; then
    # shellcheck source=/dev/null
    source "$dir/krelvo5"
    expect 'krelvo5 --v' '--version'
    expect 'krelvo5 -h' '-h'
    expect 'krelvo5 --help' '--help --help-all'
    expect 'krelvo5 p' 'photo.jpg'
    expect 'krelvo5 --version l' 'letter.kr5 letter.txt list.kr5'
fi
