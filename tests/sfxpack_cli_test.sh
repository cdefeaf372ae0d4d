#!/usr/bin/env bash
# sfxpack from the command line: the round trip through a setup, and the
# errors: they name the file and the reason, exit non-zero and leave no
# half-written output behind. With "windows" as the third argument, the
# sfxpack under test runs on Windows, which holds no names with ':' or '|'.
set -u
sfxpack=$1 stub=$2 system=${3:-posix}
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
fails_with() {  # expected exit code, expected text in the output, command...
  local code=$1 text=$2; shift 2
  "$@" >"$work/stdout" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$code" ] && cat "$work/stdout" "$work/err" | grep -q -- "$text" ||
    { echo "  exit $got: $(cat "$work/err")"; return 1; }
}

# A file the builder takes for a Windows program: the "MZ" header and the
# "PE" signature where it points, then TEXT.
program() {  # file, text
  { printf 'MZ%058d\x40\0\0\0PE\0\0' 0; echo "${2:-}"; } >"$1"
}

mkdir -p "$work/in/sub" "$work/in/empty"
program "$work/in/a.txt" "hello"
head -c 200000 /dev/urandom >"$work/in/sub/random.bin"
: >"$work/in/sub/zero.txt"

check "build" "$sfxpack" build -o "$work/setup.exe" --run a.txt --args "<TD>x" --stub "$stub" "$work/in"
check "the setup is executable" test -x "$work/setup.exe"
check "list shows the entries" bash -c "'$sfxpack' list '$work/setup.exe' | grep -q 'sub\\\\random.bin'"
# Counts in words that fit them, and a ratio column that keeps its width
# where there is no ratio (an empty file).
mkdir -p "$work/one"
: >"$work/one/empty.txt"
check "one file, one entry: singular; the stub named" bash -c "'$sfxpack' build -o '$work/one.exe' --run '' \
  --stub '$stub' '$work/one' >'$work/one.log' 2>&1 && grep -q ': 1 file, ' '$work/one.log' &&
  grep -qx 'sfxpack build: stub $stub' '$work/one.log' && '$sfxpack' list '$work/one.exe' >'$work/one.txt' &&
  grep -qx 'Checksums: CRC-32 of 1 entry' '$work/one.txt' && grep -q ' 2 entries\$' '$work/one.txt' &&
  grep -qE '^ +0 +[0-9]+      - ' '$work/one.txt' && '$sfxpack' test '$work/one.exe' | grep -q ': 2 entries, 0 failed'"
check "test passes" "$sfxpack" test "$work/setup.exe"
check "extract" "$sfxpack" extract "$work/setup.exe" -C "$work/out"
check "extracted bytes match" cmp "$work/in/sub/random.bin" "$work/out/sub/random.bin"
check "empty file extracted" test -f "$work/out/sub/zero.txt" -a ! -s "$work/out/sub/zero.txt"
check "empty folder skipped" test ! -e "$work/out/empty"
# Names in any script: list, test and extract show and write the real
# names; the catalog holds ASCII stand-ins.
mkdir -p "$work/scripts/日本語"
echo "ja" >"$work/scripts/日本語/説明.txt"
program "$work/scripts/Привет.txt" "ru"
echo "de" >"$work/scripts/Übersicht.txt"
check "names in any script: build" "$sfxpack" build -o "$work/scripts.exe" --run Привет.txt --args "/x Κ" \
  --stub "$stub" "$work/scripts"
check "names in any script: list shows them" bash -c "'$sfxpack' list '$work/scripts.exe' >'$work/scripts.txt' &&
  grep -q '  日本語\\\\説明.txt\$' '$work/scripts.txt' && grep -q '  Übersicht.txt\$' '$work/scripts.txt' &&
  grep -qx 'Runs:  Привет.txt /x Κ' '$work/scripts.txt'"
check "names in any script: test passes" "$sfxpack" test "$work/scripts.exe"
check "names in any script: extract writes them" bash -c "'$sfxpack' extract -C '$work/scripts-out' '$work/scripts.exe' >/dev/null &&
  cmp '$work/scripts/日本語/説明.txt' '$work/scripts-out/日本語/説明.txt' && cmp '$work/scripts/Привет.txt' '$work/scripts-out/Привет.txt'"
check "names in any script: the catalog holds ASCII stand-ins" grep -qaF '___\__.txt' "$work/scripts.exe"
check "--ansi-names refuses what Windows-1252 lacks" fails_with 1 "Привет.txt: a character that Windows-1252 can't represent" \
  "$sfxpack" build -o "$work/ansi.exe" --ansi-names --run Привет.txt --stub "$stub" "$work/scripts"
mkdir -p "$work/western"
program "$work/western/Übersicht.txt" "de"
check "--ansi-names stores Windows-1252 names in the catalog" bash -c "'$sfxpack' build -o '$work/ansi.exe' --ansi-names \
  --run Übersicht.txt --stub '$stub' '$work/western' 2>/dev/null && grep -qa \$'\\xDCbersicht.txt' '$work/ansi.exe' &&
  '$sfxpack' list '$work/ansi.exe' | grep -q '  Übersicht.txt\$'"
check "--best round trip" "$sfxpack" build --best -o "$work/best.exe" --run a.txt --stub "$stub" "$work/in"
check "--best setup tests" "$sfxpack" test "$work/best.exe"
echo "raw codec" >"$work/raw.txt"
check "compress and decompress" bash -c "'$sfxpack' compress '$work/raw.txt' | '$sfxpack' decompress | cmp - '$work/raw.txt'"

# Refusals: exit code, what the message must say, the command. Each leaves
# no output behind.
refusals=(
  "1|missing: No such file|build -o $work/bad.exe --run a.txt --stub $stub $work/missing"
  "2|give --run|build -o $work/bad.exe $work/in"
  "2|option -o needs a value|build --run a.txt $work/in -o"
  "2|option -C needs a value|extract $work/setup.exe -C"
  "2|give one SETUP.exe; to extract into $work/bad.exe, use -C $work/bad.exe\$|extract $work/setup.exe $work/bad.exe"
  "2|unknown option|list --bogus $work/setup.exe"
  "1|string resource 1|build -o $work/bad.exe --run a.txt --stub $work/in/a.txt $work/in"
  "1|the stub is itself a setup: it carries an archive at offset $(stat -c %s "$stub")|build -o $work/bad.exe --run a.txt --stub $work/setup.exe $work/in"
  "1|the folder $work/nowhere does not exist|build -o $work/nowhere/bad.exe --run a.txt --stub $stub $work/in"
  "1|the program to run, setup.exe, is not among the packed files|build -o $work/bad.exe --run setup.exe --stub $stub $work/in"
  "1|the program to run, bad.exe, is not among the packed files (that is the setup being written: --run names a file packed into it)|build -o $work/bad.exe --run bad.exe --stub $stub $work/in"
  "2|longer than the 259 characters the launcher reads|build -o $work/bad.exe --run a.txt --args $(printf '%0260d' 0) $work/in"
  "2|--manifest takes none, as-invoker|build -o $work/bad.exe --run a.txt --manifest admin $work/in"
  "2|--version-info takes KEY=VALUE|build -o $work/bad.exe --run a.txt --version-info Author=x $work/in"
  "2|--run given twice|build -o $work/bad.exe --run a.txt --run b.txt --stub $stub $work/in"
  "2|-o given twice|build -o $work/bad.exe --run a.txt --output $work/bad.exe2 --stub $stub $work/in"
  "2|-C given twice|extract -C $work/bad.exe -C $work/bad.exe2 $work/setup.exe"
  "2|--version-info FileVersion given twice|build -o $work/bad.exe --run a.txt --version-info FileVersion=1 --version-info ProductName=x --version-info FileVersion=2 --stub $stub $work/in"
  "2|--fast and --best contradict each other: give one|build -o $work/bad.exe --run a.txt --fast --best --stub $stub $work/in"
  "2|--own-folder and --shared-temp contradict each other|build -o $work/bad.exe --run a.txt --shared-temp --own-folder --stub $stub $work/in"
  "2|--fast and --best contradict each other|compress --best --fast $work/raw.txt $work/bad.exe"
  "1|a.txt: not an icon file: no icon header|build -o $work/bad.exe --run a.txt --icon $work/in/a.txt --stub $stub $work/in"
  "1|version '1.2.3.4.5' is not one to four numbers|build -o $work/bad.exe --run a.txt --version-info FileVersion=1.2.3.4.5 --stub $stub $work/in"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r code text command <<<"$refusal"
  # shellcheck disable=SC2086
  check "refused: $text" fails_with "$code" "$text" "$sfxpack" $command
  check "  and nothing written" bash -c "! ls $work/bad.exe* $work/nowhere >/dev/null 2>&1"
done
[ "$system" = windows ] || check "every bad name of a run is reported" bash -c "mkdir -p '$work/bad/x' && touch '$work/bad/a:1' '$work/bad/x/b|2' &&
  ! '$sfxpack' build -o '$work/bad.exe' --run a.txt --stub '$stub' '$work/bad' 2>'$work/err';
  grep -q 'a:1: can.t be stored' '$work/err' && grep -q 'b|2: can.t be stored' '$work/err'"
for quiet in --quiet -q; do
  check "$quiet: no summary" bash -c "'$sfxpack' build $quiet -o '$work/quiet.exe' --run a.txt --stub '$stub' '$work/in' \
    >'$work/quiet.log' 2>&1 && test ! -s '$work/quiet.log'"
done
# The summary's sizes share a unit: megabytes once one of them takes one.
mkdir -p "$work/counted"
seq 1 200000 >"$work/counted/lines.txt"
summaries=(  # what is packed, the sizes as the summary shows them
  "$work/counted|[0-9.]+ MB packed to [0-9.]+ MB \([0-9.]+%\), setup [0-9.]+ MB,"
  "$work/one|[0-9]+ bytes packed to [0-9]+ bytes \([0-9.]+%\), setup [0-9]+ bytes,"
)
for row in "${summaries[@]}"; do
  IFS='|' read -r packed sizes <<<"$row"
  check "sizes in one unit: $(basename "$packed")" bash -c "'$sfxpack' build -o '$work/counted.exe' --run '' \
    --stub '$stub' '$packed' 2>&1 | grep -qE ': 1 file, $sizes'"
done
# Problems of every kind in one folder, all named by one run.
[ "$system" = windows ] || {
  mkdir -p "$work/mixed"
  for name in con.txt a:b.txt trail. sfxsetup.ini sub.txt SUB.TXT; do : >"$work/mixed/$name"; done
  "$sfxpack" build -o "$work/bad.exe" --run '' --stub "$stub" "$work/mixed" 2>"$work/mixed.err"
  for named in "con.txt: can't be stored" "a:b.txt: can't be stored" "trail.: can't be stored" \
    "sfxsetup.ini: the launcher needs the name" "SUB.TXT and $work/mixed/sub.txt both land as"; do
    check "one run names $named" grep -qF "$work/mixed/$named" "$work/mixed.err"
  done
  check "  and writes nothing" test ! -e "$work/bad.exe"
}
# Arguments from a file, one a line: the same setup as given directly.
"$sfxpack" build --quiet -o "$work/at.exe" --run a.txt --args "/q two  words" --stub "$stub" "$work/in" &&
  mv "$work/at.exe" "$work/at-direct.exe"
argument_files=(  # what it shows | the file's lines (printf: the output, the stub) | what follows @FILE
  'values on lines of their own|-o\n%s\n--run\na.txt\n--args\n/q two  words\n--stub\n%s\n|'
  'CR LF, blank lines, a byte order mark|\xEF\xBB\xBF-o\r\n%s\r\n\r\n--run\r\na.txt\r\n\r\n--args\r\n/q two  words\r\n--stub\r\n%s|'
  '--option=value|--output=%s\n--run=a.txt\n--args=/q two  words\n--stub=%s\n\n|'
  'more arguments after it|-o\n%s\n--args\n/q two  words\n--stub\n%s\n|--run a.txt'
)
for row in "${argument_files[@]}"; do
  IFS='|' read -r shows lines after <<<"$row"
  # shellcheck disable=SC2059
  printf -- "$lines" "$work/at.exe" "$stub" >"$work/options.txt"
  check "@FILE, $shows: the same bytes" bash -c "'$sfxpack' build --quiet '@$work/options.txt' $after '$work/in' &&
    cmp '$work/at.exe' '$work/at-direct.exe'"
  rm -f "$work/at.exe"
done
program "$work/@literal.exe"
check "after --, @NAME is a path; --run=@NAME a value" bash -c "sfxpack=\$(realpath '$sfxpack') stub=\$(realpath '$stub') &&
  cd '$work' && \"\$sfxpack\" build --quiet -o at.exe --run=@literal.exe --stub \"\$stub\" -- @literal.exe &&
  \"\$sfxpack\" list at.exe | grep -q '  @literal.exe\$'"
check "a missing @FILE is named" fails_with 1 "sfxpack build: @$work/none.txt: No such file" \
  "$sfxpack" build "@$work/none.txt" "$work/in"
check "a repeated macro is warned of" bash -c "'$sfxpack' build -o '$work/twice.exe' --run a.txt --args '<TD>a <td>b' \
  --stub '$stub' '$work/in' 2>&1 | grep -q 'holds <TD> more than once'"
long_name=$(printf 'n%.0s' {1..210}).txt
mkdir -p "$work/long"
program "$work/long/a.txt"
check "a path too long for many temporary folders is warned of" bash -c "touch '$work/long/$long_name' &&
  '$sfxpack' build -o '$work/long.exe' --run a.txt --stub '$stub' '$work/long' 2>&1 |
  grep -q '$long_name: the launcher can.t write it where the temporary folder.s path is longer than 32 characters'"
# The builder never writes over what it reads, nor into a folder it packs
# (the next build would pack the setup): output, inputs, what is named.
mkdir -p "$work/own/sub"
program "$work/own/a.txt"
echo "keep" >"$work/own/READONLY.txt" && chmod a-w "$work/own/READONLY.txt"
cp "$work/setup.exe" "$work/own/setup-out.exe"
cp "$stub" "$work/stub-copy.exe"
ln -s "$work/own" "$work/own-link"
own_outputs=(
  "$work/own/READONLY.txt|$work/own|$work/own/READONLY.txt"
  "$work/own/setup-out.exe|$work/own|$work/own/setup-out.exe"
  "$work/own/sub/new.exe|$work/own|it lies in the packed folder $work/own/sub"
  "$work/own/sub/../a.txt|$work/own/a.txt|$work/own/a.txt"
  "$work/own-link/new.exe|$work/own|it lies in the packed folder $work/own"
  "$work/stub-copy.exe|$work/own|$work/stub-copy.exe"
)
snapshot() { (cd "$work" && find own stub-copy.exe -type f -exec md5sum {} + | sort; ls -A own own/sub); }
snapshot >"$work/own.before"
unchanged() { snapshot | cmp -s - "$work/own.before"; }
for row in "${own_outputs[@]}"; do
  IFS='|' read -r output input packed <<<"$row"
  check "refused: -o $output packing $input" fails_with 1 "sfxpack build: $output: the output is one of the inputs ($packed)\$" \
    "$sfxpack" build -o "$output" --run a.txt --stub "$work/stub-copy.exe" "$input"
  check "  and nothing written" unchanged
done
check "refused: --run naming the output in a packed folder" fails_with 1 \
  "sfxpack build: $work/own/new.exe: the output is one of the inputs (it lies in the packed folder $work/own)\$" \
  "$sfxpack" build -o "$work/own/new.exe" --run new.exe --stub "$work/stub-copy.exe" "$work/own"
check "  and nothing written" unchanged
check "a packed folder's parent takes the output" bash -c "'$sfxpack' build --quiet -o '$work/own-parent.exe' --run a.txt \
  --stub '$stub' '$work/own/sub' '$work/own/a.txt'"
head -c $(($(stat -c %s "$stub") + 200)) "$work/setup.exe" >"$work/cut.exe"
check "a cut setup fails its test" fails_with 1 "FAILED" "$sfxpack" test "$work/cut.exe"
# A cut setup (an interrupted download) is said to be one, with both sizes,
# by each command: its configuration entry lies in the part that is missing.
cut_short="the setup is cut short ($(stat -c %s "$work/cut.exe") of its $(stat -c %s "$work/setup.exe") bytes)"
for command in test list "extract -C $work/cut-out"; do
  # shellcheck disable=SC2086
  check "$command says a cut setup is cut short" fails_with 1 "$cut_short: copy or download it again" \
    "$sfxpack" $command "$work/cut.exe"
done
# One flipped byte in the middle of random.bin's data: the checksum names it.
cp "$work/setup.exe" "$work/flipped.exe"
at=$(($(stat -c %s "$work/setup.exe") - 100000))
printf "\\x$(printf %02x $(( ($(od -An -tu1 -j$at -N1 "$work/setup.exe") + 1) % 256 )))" |
  dd of="$work/flipped.exe" bs=1 seek=$at conv=notrunc 2>/dev/null
check "test names the damaged entry" fails_with 1 "FAILED sub.random.bin" "$sfxpack" test "$work/flipped.exe"
check "extract refuses the damaged entry" fails_with 1 "random.bin: .*not written" \
  "$sfxpack" extract "$work/flipped.exe" -C "$work/flipped"
check "the damaged entry is not written, the others are" test ! -e "$work/flipped/sub/random.bin" -a -e "$work/flipped/a.txt"
check "--no-checksums: test says it checked sizes only" bash -c "'$sfxpack' build --no-checksums -o '$work/nosum.exe' \
  --run a.txt --stub '$stub' '$work/in' && '$sfxpack' test '$work/nosum.exe' | grep -q 'sizes checked only'"
# Extract never follows a link planted in the folder, and never touches a
# user's own file beside the target.
mkdir -p "$work/planted/sub" "$work/outside"
echo "outside" >"$work/outside/victim.txt"
ln -s "$work/outside/victim.txt" "$work/planted/a.txt.partial"
ln -s "$work/outside/victim.txt" "$work/planted/a.txt"
check "extract over planted links" "$sfxpack" extract "$work/setup.exe" -C "$work/planted"
check "the linked file outside is untouched" grep -qx outside "$work/outside/victim.txt"
check "the link itself was replaced by the file" bash -c "test ! -L '$work/planted/a.txt' && cmp '$work/in/a.txt' '$work/planted/a.txt'"
check "a user's a.txt.partial stays" test -L "$work/planted/a.txt.partial"
rm -rf "$work/planted/sub" && ln -s "$work/outside" "$work/planted/sub"
check "a linked folder is refused" fails_with 1 "sub: a symbolic link" "$sfxpack" extract "$work/setup.exe" -C "$work/planted"
check "nothing written through it" test ! -e "$work/outside/random.bin"
# The launcher takes '/' for a separator too: so does extract.
python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); open(sys.argv[2], 'wb').write(d.replace(b'sub\\\\random.bin', b'sub/random.bin'))" \
  "$work/setup.exe" "$work/slash.exe"
check "a linked folder named with '/' is refused too" fails_with 1 "sub: a symbolic link" \
  "$sfxpack" extract "$work/slash.exe" -C "$work/planted"
check "  nothing written through it" test ! -e "$work/outside/random.bin"

# Output to a FIFO is written into it; the FIFO stays a FIFO.
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo" &
check "decompress into a FIFO" bash -c "'$sfxpack' compress '$work/raw.txt' | '$sfxpack' decompress - '$work/fifo'"
wait
check "the FIFO stays a FIFO" test -p "$work/fifo"
check "its reader got the bytes" cmp "$work/raw.txt" "$work/from-fifo"

# A stored name with terminal escapes: listed escaped and flagged, test fails.
mkdir -p "$work/escape"
echo "x" >"$work/escape/AAAAtitle.txt"
"$sfxpack" build -o "$work/escape.exe" --run "" --stub "$stub" "$work/escape" 2>/dev/null
perl -0777 -pi -e 's/AAAAtitle\.txt/\x1b]0\x07title.txt/' "$work/escape.exe"  # as long as before
check "list flags a control character" fails_with 1 'x1B]0\\x07title.txt   <- a control character' "$sfxpack" list "$work/escape.exe"
check "list writes no raw escape" bash -c "! '$sfxpack' list '$work/escape.exe' | grep -q \$'\\x1b'"
check "test fails on it" fails_with 1 "which the launcher refuses" "$sfxpack" test "$work/escape.exe"

# A stored name that Windows opens as a device: flagged by list, test fails.
mkdir -p "$work/device"
echo "x" >"$work/device/COMX.log"
"$sfxpack" build -o "$work/device.exe" --run "" --stub "$stub" "$work/device" 2>/dev/null
perl -0777 -pi -e 's/COMX\.log/COM1.log/' "$work/device.exe"
check "list flags a device name" fails_with 1 'COM1.log   <- the launcher refuses this name' "$sfxpack" list "$work/device.exe"
check "test fails on a device name" fails_with 1 "names a device" "$sfxpack" test "$work/device.exe"

# Entries that land on one file as Windows compares names, which the
# builder refuses to make: its setup patched, the names as long as before.
# The second is marked by list and fails test; apart in folders, neither.
twin_setups=(  # setup, build option, files, catalog name and its patch (perl), the second's name, the first's, exit code
  case "" "README.TXT XEADME.TXT" 'XEADME\.TXT' 'readme.txt' 'readme.txt' 'README.TXT' 1
  latin --ansi-names "Aé.txt Bé.txt" 'B\xE9\.txt' 'A\xC9.txt' 'AÉ.txt' 'Aé.txt' 1
  flat --flat "a/readme.txt b/xeadme.txt" 'b\\xeadme' 'b\\readme' 'b.readme.txt' 'a.readme.txt' 1
  folders "" "a/readme.txt b/xeadme.txt" 'b\\xeadme' 'b\\readme' 'b.readme.txt' '' 0
)
for ((i = 0; i < ${#twin_setups[@]}; i += 8)); do
  name=${twin_setups[i]} option=${twin_setups[i + 1]} second=${twin_setups[i + 5]} first=${twin_setups[i + 6]}
  code=${twin_setups[i + 7]}
  for file in ${twin_setups[i + 2]}; do mkdir -p "$(dirname "$work/$name/$file")" && echo "$file" >"$work/$name/$file"; done
  "$sfxpack" build --quiet -o "$work/$name.exe" --run "" ${option:+"$option"} --stub "$stub" "$work/$name" &&
    perl -0777 -pi -e "s/${twin_setups[i + 3]}/${twin_setups[i + 4]}/" "$work/$name.exe"
  if [ "$code" = 1 ]; then
    check "list marks $second, which meets $first" fails_with 1 "  $second   <- the launcher refuses this name: it meets $first\$" \
      "$sfxpack" list "$work/$name.exe"
    check "  test fails on it" fails_with 1 "FAILED $second: it lands where $first does" "$sfxpack" test "$work/$name.exe"
  else
    check "list takes $second in its own folder" fails_with 0 "  $second\$" "$sfxpack" list "$work/$name.exe"
    check "  and so does test" fails_with 0 ": 3 entries, 0 failed" "$sfxpack" test "$work/$name.exe"
  fi
done

# A catalog cut short: what can be read is listed, the rest marked.
head -c $(($(stat -c %s "$stub") + 40)) "$work/setup.exe" >"$work/cut-catalog.exe"
check "list of a cut catalog shows the first entry" fails_with 1 "a.txt   <- its data lies beyond" \
  "$sfxpack" list "$work/cut-catalog.exe"
check "and says the catalog breaks off" fails_with 1 "The catalog breaks off" "$sfxpack" list "$work/cut-catalog.exe"
# The configuration entry's date: SOURCE_DATE_EPOCH's, or none to show.
config_dates=(  # SOURCE_DATE_EPOCH (empty: unset), the date list shows
  "1765432100|2025-12-11 05:48:20"
  "|-                  "
)
for row in "${config_dates[@]}"; do
  IFS='|' read -r epoch shown <<<"$row"
  check "list dates the configuration entry '$shown'" bash -c "env ${epoch:+SOURCE_DATE_EPOCH=$epoch} '$sfxpack' build \
    --quiet -o '$work/dated.exe' --run '' --stub '$stub' '$work/one' && '$sfxpack' list '$work/dated.exe' |
    grep -q '\.\.\.A  $shown  sfxsetup.ini\$'"
done
check "list shows the extensions" bash -c "'$sfxpack' build --quiet -o '$work/ext.exe' --exit-code --own-folder \
  --pass-arguments --run a.txt --stub '$stub' '$work/in' && '$sfxpack' list '$work/ext.exe' |
  grep -qx 'Extensions: the program.s exit code, a folder of its own, arguments passed on'"
# What --run names is judged by its bytes: an MSI package or a batch file
# runs through the starter, packed as sfxstart.exe; anything else that is no
# program is refused.
mkdir -p "$work/kinds/sub"
printf '\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 compound file' >"$work/kinds/sub/Product 2.msi"
printf '@echo off\r\nexit /b 7\r\n' >"$work/kinds/install.cmd"
echo "read me" >"$work/kinds/notes.txt"
echo "not a compound file" >"$work/kinds/fake.msi"
starter="$(dirname "$stub")/starter-x86_64.exe"
check "an MSI package runs through the starter" bash -c "'$sfxpack' build --quiet -o '$work/msi.exe' \
  --run 'sub/Product 2.msi' --args '/qn ALLUSERS=1' --stub '$stub' '$work/kinds' && '$sfxpack' list '$work/msi.exe' |
  grep -qx 'Runs:  sfxstart.exe msi \"sub\\\\Product 2.msi\" /qn ALLUSERS=1'"
check "  the starter for the stub's processor is packed" bash -c "'$sfxpack' extract -C '$work/msi-out' '$work/msi.exe' >/dev/null &&
  cmp '$starter' '$work/msi-out/sfxstart.exe' && cmp '$work/kinds/install.cmd' '$work/msi-out/install.cmd'"
check "a batch file runs through the starter, without a console" bash -c "'$sfxpack' build --quiet -o '$work/cmd.exe' \
  --run install.cmd --stub '$stub' '$work/kinds' && '$sfxpack' list '$work/cmd.exe' | grep -qx 'Runs:  sfxstart.exe batch \"install.cmd\"'"
check "  or with one (--console)" bash -c "'$sfxpack' build --quiet --console -o '$work/cmd.exe' \
  --run install.cmd --stub '$stub' '$work/kinds' && '$sfxpack' list '$work/cmd.exe' | grep -qx 'Runs:  sfxstart.exe console \"install.cmd\"'"
for refused in notes.txt fake.msi; do
  check "--run $refused is refused" fails_with 1 "kinds/$refused: neither a Windows program" \
    "$sfxpack" build -o "$work/bad.exe" --run "$refused" --stub "$stub" "$work/kinds"
  check "  and nothing written" test ! -e "$work/bad.exe"
done
# A leading "./" or ".\" names the file it precedes: the same bytes.
mkdir -p "$work/dotted/tools"
program "$work/dotted/tools/inst.exe"
dotted_runs=(  # --run as given, as stored
  "./tools/inst.exe|tools/inst.exe"
  ".\\tools\\inst.exe|tools\\inst.exe"
  "././tools/inst.exe|tools/inst.exe"
)
for row in "${dotted_runs[@]}"; do
  IFS='|' read -r given plain <<<"$row"
  check "--run $given builds what --run $plain does" bash -c "'$sfxpack' build --quiet -o '$work/dotted.exe' \
    --run '$given' --stub '$stub' '$work/dotted' && '$sfxpack' build --quiet -o '$work/plain.exe' --run '$plain' \
    --stub '$stub' '$work/dotted' && cmp '$work/dotted.exe' '$work/plain.exe'"
done
check "--console for a program is refused" fails_with 2 "--console is for a batch file" \
  "$sfxpack" build -o "$work/bad.exe" --console --run a.txt --stub "$stub" "$work/in"
# A batch file or an MSI package gets its arguments, and a batch file its
# name, as written, or the build is refused: cmd.exe reads its own
# characters again, and either command line could be reshaped.
mkdir -p "$work/shell"
cp "$work/kinds/install.cmd" "$work/kinds/sub/Product 2.msi" "$work/shell/"
cp "$work/kinds/install.cmd" "$work/shell/50%.cmd"
cp "$work/kinds/install.cmd" "$work/shell/go!.bat"
installer_refusals=(  # --run, --args, exit code, what the message says
  "install.cmd" '/x "a\"b"' 2 "its argument 'a\"b' holds '\"', which cmd.exe, running the batch file, would take for its own"
  "install.cmd" '%PATH%' 2 "holds '%'"
  "install.cmd" 'go!' 2 "holds '!'"
  "install.cmd" '/x & del' 2 "holds '&'"
  "install.cmd" 'a | b' 2 "holds '|'"
  "install.cmd" '/q <TD>' 2 "holds '<'"
  "install.cmd" 'a > b' 2 "holds '>'"
  "install.cmd" 'a ^ b' 2 "holds '\^'"
  "install.cmd" '(x' 2 "holds '('"
  "install.cmd" 'x)' 2 "holds ')'"
  "install.cmd" $'"a\tb"' 2 "holds '.x09'"
  "install.cmd" $'a\x01b' 2 "holds '.x01'"
  "install.cmd" $'a\nb' 2 "a line break"
  "Product 2.msi" 'A="x\"y"' 2 "holds '\"', which msiexec.exe could not take inside an argument: an MSI package's arguments"
  "Product 2.msi" $'/qn "a\x1bb"' 2 "holds '.x1B'"
  "50%.cmd" '' 1 "shell/50%.cmd: cmd.exe would take the '%' in the batch file's name for its own"
  "go!.bat" '/q' 1 "shell/go!.bat: cmd.exe would take the '!'"
)
for ((i = 0; i < ${#installer_refusals[@]}; i += 4)); do
  run=${installer_refusals[i]} args=${installer_refusals[i + 1]}
  check "--run $run --args $(printf %q "$args") is refused" fails_with "${installer_refusals[i + 2]}" \
    "${installer_refusals[i + 3]}" "$sfxpack" build -o "$work/bad.exe" --run "$run" --args "$args" --stub "$stub" "$work/shell"
  check "  and nothing written" test ! -e "$work/bad.exe"
done
check "what they take unchanged is taken" bash -c "'$sfxpack' build --quiet -o '$work/shell.exe' --run install.cmd \
  --args '/q C:\\Acme\\x.log Name=a-b_c ~1 [d] {e} \$f \"a b\"' --stub '$stub' '$work/shell' &&
  '$sfxpack' build --quiet -o '$work/shell.exe' --run 'Product 2.msi' \
    --args '/qn /l*v C:\\x.log ALLUSERS=1 TARGETDIR=\"C:\\My App\" <TD> 50% a&b' --stub '$stub' '$work/shell'"
cp "$work/in/a.txt" "$work/kinds/SFXSTART.EXE"
check "a packed file where the starter goes is refused" fails_with 1 "both land as" \
  "$sfxpack" build -o "$work/bad.exe" --run install.cmd --stub "$stub" "$work/kinds"
rm "$work/kinds/SFXSTART.EXE"
check "list shows the progress window's texts" bash -c "'$sfxpack' build --quiet -o '$work/brand.exe' --run a.txt \
  --title 'Κατασκευή Acme' --cancel-text 'Stop & go' --stub '$stub' '$work/in' && '$sfxpack' list '$work/brand.exe' |
  grep -qx 'Window: \"Κατασκευή Acme\", line \"Preparing Setup .... | Setup wird vorbereitet ....\", button \"Stop & go\"'"
check "a caption too wide for the window is refused" fails_with 2 "the window's caption holds 177" \
  "$sfxpack" build -o "$work/bad.exe" --run a.txt --title "$(printf 'W%.0s' {1..40})" --stub "$stub" "$work/in"
check "  and nothing written" test ! -e "$work/bad.exe"
check "a line of text in two lines is refused" fails_with 2 "a control character" \
  "$sfxpack" build -o "$work/bad.exe" --run a.txt --heading $'one\ntwo' --stub "$stub" "$work/in"
check "list shows the icon, version strings and manifest" bash -c "'$sfxpack' build --quiet -o '$work/face.exe' \
  --icon '$(dirname "$0")/data/setup.ico' --version-info FileVersion=4.2 --manifest highest-available --run a.txt \
  --stub '$stub' '$work/in' && '$sfxpack' list '$work/face.exe' > '$work/face.txt' &&
  grep -qx 'Icon:  32x32, 32 bits; 16x16, 32 bits' '$work/face.txt' && grep -qx 'Version: FileVersion = 4.2' '$work/face.txt' &&
  grep -qx 'Version: OriginalFilename = face.exe' '$work/face.txt' && grep -qx 'Manifest: highestAvailable' '$work/face.txt' &&
  '$sfxpack' test '$work/face.exe' >/dev/null"
check "--version-info keys add up; ProductVersion alone is the file's too" bash -c "'$sfxpack' build --quiet \
  -o '$work/face.exe' --version-info ProductVersion=2.1 --version-info CompanyName=Acme --run a.txt --stub '$stub' \
  '$work/in' && '$sfxpack' list '$work/face.exe' >'$work/face.txt' && grep -qx 'Version: FileVersion = 2.1' '$work/face.txt' &&
  grep -qx 'Version: ProductVersion = 2.1' '$work/face.txt' && grep -qx 'Version: CompanyName = Acme' '$work/face.txt'"
check "a folder of its own by default" bash -c "'$sfxpack' list '$work/setup.exe' | grep -qx 'Extensions: a folder of its own'"
check "list shows none without them" bash -c "'$sfxpack' build --quiet -o '$work/shared.exe' --shared-temp --run a.txt \
  --stub '$stub' '$work/in' && '$sfxpack' list '$work/shared.exe' | grep -qx 'Extensions: none'"
check "the launcher takes its switches by default" bash -c "'$sfxpack' list '$work/setup.exe' |
  grep -qx 'Switches: /sfx:silent, /sfx:extract=FOLDER, /sfx:log=FILE'"
check "and leaves them to the program with --no-switches" bash -c "'$sfxpack' build --quiet -o '$work/nosw.exe' --no-switches \
  --run a.txt --stub '$stub' '$work/in' && ! '$sfxpack' list '$work/nosw.exe' | grep -q '^Switches:' &&
  '$sfxpack' test '$work/nosw.exe' >/dev/null"
check "a bare stub is no setup" fails_with 1 "not a valid archive" "$sfxpack" list "$stub"
# Files that are no setup at all, named with what they lack: text, a bare
# "MZ"/"PE" header, a real program without our string resource 1.
not_setups=(  # command, file
  "list $work/raw.txt"
  "test $work/in/a.txt"
  "extract $(dirname "$stub")/starter-x86_64.exe"
)
for row in "${not_setups[@]}"; do
  read -r command file <<<"$row"
  check "$command of $(basename "$file"): no setup" fails_with 1 \
    "sfxpack $command: $file: not a setup made by sfxpack (it carries no archive of ours)\$" "$sfxpack" $command "$file"
done
check "help" bash -c "'$sfxpack' build --help | grep -q 'usage: sfxpack build'"
version=$(sed -n 's/^project(sfx VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
check "--version prints the version of the source tree" bash -c "[ \"\$('$sfxpack' --version)\" = 'sfxpack $version' ]"
check "--help names it too" bash -c "'$sfxpack' --help | head -1 | grep -q '^sfxpack $version: '"
check "list shows which version built the stub" bash -c "'$sfxpack' list '$work/setup.exe' | grep -qx 'Stub:  built by sfxpack $version'"

echo "$failures failed"
[ "$failures" -eq 0 ]
