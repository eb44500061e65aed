#!/usr/bin/env bash
# CI: the package version in the root CMakeLists.txt (project(Umbracast VERSION
# ...)) is the newest numbered entry of CHANGELOG.md, and above that entry
# stands at most the one collecting entry, "Unreleased". A release that bumps
# the version without its entry, or an entry without the bump, fails here.
# usage: ci-version.sh [DIR]: the tree whose two files are checked (default:
# this one; tests/ci/version_test.py hands it trees with known faults).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

fail() {
    echo "ci-version: FAIL: $*" >&2
    exit 1
}

version=$(sed -n 's/^project(Umbracast VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project(Umbracast VERSION ...) in CMakeLists.txt"
[ "$(wc -l <<<"$version")" -eq 1 ] || fail "more than one project(Umbracast VERSION ...) in CMakeLists.txt"

[ -f CHANGELOG.md ] || fail "no CHANGELOG.md"
headings=$(sed -n 's/^## *//p' CHANGELOG.md)
[ -n "$headings" ] || fail "CHANGELOG.md has no entries (## headings)"
first=$(head -n 1 <<<"$headings")
numbered=$(grep -E '^[0-9]+\.[0-9]+\.[0-9]+([^0-9.]|$)' <<<"$headings" || true)
newest=$(head -n 1 <<<"$numbered" | grep -oE '^[0-9]+\.[0-9]+\.[0-9]+' || true)
[ -n "$newest" ] || fail "CHANGELOG.md has no numbered entry (## 1.2.3 ...)"

# Every heading is either a version or the collecting entry, and that one only on top.
while IFS= read -r heading; do
    if grep -qE '^[0-9]+\.[0-9]+\.[0-9]+([^0-9.]|$)' <<<"$heading"; then
        continue
    fi
    [ "$heading" = Unreleased ] || fail "CHANGELOG.md entry \"## $heading\" is neither a version nor Unreleased"
    [ "$heading" = "$first" ] || fail "CHANGELOG.md's Unreleased entry is not the topmost"
done <<<"$headings"
[ "$(grep -c '^Unreleased$' <<<"$headings" || true)" -le 1 ] || fail "CHANGELOG.md has more than one Unreleased entry"

# Versions only go down the page.
previous=""
for entry in $(grep -oE '^[0-9]+\.[0-9]+\.[0-9]+' <<<"$numbered"); do
    if [ -n "$previous" ]; then
        [ "$(printf '%s\n%s\n' "$entry" "$previous" | sort -V | tail -n 1)" = "$previous" ] &&
            [ "$entry" != "$previous" ] || fail "CHANGELOG.md: $entry stands above or beside $previous"
    fi
    previous=$entry
done

[ "$newest" = "$version" ] ||
    fail "CMakeLists.txt says version $version, the newest entry of CHANGELOG.md is $newest"
echo "ci-version: version $version, as the newest entry of CHANGELOG.md says"
