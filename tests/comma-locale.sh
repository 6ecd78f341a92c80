#!/bin/sh
# comma-locale.sh FOLDER: builds de_DE.UTF-8, a locale whose decimal mark is a
# comma, into FOLDER for the tests (which name it with LOCPATH). Where the
# machine has no locale sources (Debian's locales package) it says so and
# succeeds, and the tests that need the locale are skipped with those words;
# where it has them and the build fails, it fails.
set -eu
folder=$1
if ! command -v localedef > /dev/null 2>&1 || [ ! -f /usr/share/i18n/locales/de_DE ]; then
  echo "the locale sources are not installed (./setup tests installs Debian's locales package): the tests in a comma-decimal locale are skipped"
  exit 0
fi
mkdir -p "$folder"
# localedef warns with a non-zero status; what counts is the locale it leaves.
localedef -i de_DE -f UTF-8 "$folder/de_DE.UTF-8" > /dev/null 2>&1 || true
[ -f "$folder/de_DE.UTF-8/LC_NUMERIC" ] || { echo "localedef could not build de_DE.UTF-8 in $folder" >&2; exit 1; }
