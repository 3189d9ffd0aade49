#!/usr/bin/env bash
# `make mutants`: one-line changes to the write-back, the scan, the file
# layer (the Windows half's too), the decisions' log, --list, and what
# start-up and row 8 show, each a
# fault the tests must catch. Every mutant is built in a copy
# of the sources (build-mutants/tree) and run against the whole suite; the
# table says which tests failed for each. Exit 1 when a mutant passes every
# test, or when its line is no longer found as written here.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-4}
out=build-mutants
tree=$out/tree

# What each mutant is, the file, the line as it stands, the line it becomes
# (fields apart by " @@ ").
mutants=$(cat <<'EOF'
the lock one byte short @@ src/review/WriteBack.cpp @@   IoStatus status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize); @@   IoStatus status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize - 1);
the lock one byte late @@ src/review/WriteBack.cpp @@   IoStatus status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize); @@   IoStatus status = LockRegion(file, LockOp, RecordOffset(index) + 1, HeaderSize);
the subject left out of the identity @@ src/hostdata/MessageStore.cpp @@          Subject(header) == identity.Subject; @@          true;
the text's size left out of the identity @@ src/hostdata/MessageStore.cpp @@   return TextSize(header) == identity.TextSize && PDate(header) == identity.PDate && @@   return PDate(header) == identity.PDate &&
the search from the first record @@ src/review/WriteBack.cpp @@     found = FindNearestRecord(file, index, [&](int64_t, const MessageHeader& record) { @@     found = FindNearestRecord(file, 0, [&](int64_t, const MessageHeader& record) {
the search upwards only @@ src/hostdata/MessageStore.cpp @@   for (int64_t end = from + 1; end > 0; end -= BlockRecords) { @@   for (int64_t end = 0; end > 0; end -= BlockRecords) {
the sync dropped @@ src/review/WriteBack.cpp @@     if (IoStatus synced = SyncFile(file); synced.Result != IoOk) { @@     if (IoStatus synced = IoSuccess; synced.Result != IoOk) {
a deletion counted where D took the mark away @@ src/review/DecisionCheck.cpp @@   if ((what.Toggled & StatusDel) != 0 && (what.FlagsLeft & StatusDel) != 0) ++Review.Tally.Deleted; @@   if ((what.Toggled & StatusDel) != 0) ++Review.Tally.Deleted;
a byte written but not confirmed left uncounted @@ src/review/WriteBack.cpp @@         result.Written = step.Written; @@         result.Written = false;
the file at the path not checked under the lock @@ src/review/WriteBack.cpp @@     if (!SameFile(IdentityOf(file), IdentityAtPath(file.HostPath))) { @@     if (false) {
the file at the path not looked at after the write @@ src/review/WriteBack.cpp @@     if (SameFile(written, IdentityAtPath(file.HostPath))) return result; @@     if (true) return result;
no wait for a header file between the pack's renames @@ src/review/WriteBack.cpp @@       if (LookForPack(files).Standing) { @@       if (false) {
no walk again after the records moved @@ src/review/BaseScan.cpp @@   StartHeaderBlocks(Review.ReadAhead, relaid ? 0 : index + 1); @@   StartHeaderBlocks(Review.ReadAhead, index + 1);
what was offered offered again @@ src/review/BaseScan.cpp @@     if (HandledAlready(walk, asRead)) continue; @@     if (false) continue;
the other copy of a message posted twice passed over @@ src/review/BaseScan.cpp @@   if (copies != walk.Census.end() && copies->second > 1) return; @@   if (false) return;
bases known by their place in the list @@ src/hostdata/MessageStore.cpp @@     if (TakeStem(list.Taken, BaseFileField(base))) break; @@     if (true) break;
a base list changed just now read ahead @@ src/hostdata/MessageStore.cpp @@       const bool believed = list.Mark != 0 || StoodUnchanged(list.Seen); @@       const bool believed = true;
a change told of a watched base list judged by its times @@ src/hostdata/MessageStore.cpp @@     const bool changed = watched || !SameFile(now, list.Seen) || now.Size != list.Seen.Size || @@     const bool changed = !SameFile(now, list.Seen) || now.Size != list.Seen.Size ||
a watched listing believed without the news told since @@ src/platform/DosPathsLinux.cpp @@     if (watched && !fresh && !turn.ChangesTaken) { @@     if (false) {
news lost taken for no news @@ src/platform/DosPathsLinux.cpp @@   if ((event.mask & IN_Q_OVERFLOW) != 0) { @@   if (false) {
an entry made since listed as a regular file @@ src/platform/DosPathsLinux.cpp @@       AddName(listing.Names, name, ListedKind::Unknown); @@       AddName(listing.Names, name, ListedKind::Regular);
the last path's directory taken for any other @@ src/platform/DosPaths.cpp @@   if (plainName && kept.Valid && kept.DriveGeneration == Paths.DriveGeneration && kept.Directory == dir) { @@   if (plainName && kept.Valid && kept.DriveGeneration == Paths.DriveGeneration) {
the last path's directory kept across a drive mapped anew @@ src/platform/DosPaths.cpp @@   if (plainName && kept.Valid && kept.DriveGeneration == Paths.DriveGeneration && kept.Directory == dir) { @@   if (plainName && kept.Valid && kept.Directory == dir) {
the last walked directory believed after its case-found parent changed @@ src/platform/DosPathsLinux.cpp @@   if (again && KeptDirectoryHolds(*PathCaches.LastWalkKept, turn)) return PathCaches.LastWalkKept; @@   if (again) return PathCaches.LastWalkKept;
a waiting record in a group of sixteen passed by @@ src/hostdata/HeaderBlocks.cpp @@     if (((first | second) & StatusUnv) != 0) break; @@     if ((first & StatusUnv) != 0) break;
a frame counted from the last sent, not from the wait @@ src/terminal/Console.cpp @@   return ConsoleClockMs() - seen >= FrameIntervalMs; @@   return ConsoleClockMs() - Console.LastPresentMs >= FrameIntervalMs;
start-up's passing screens sent @@ src/terminal/Console.cpp @@   NoteWaitEnded();  // the start counts as a wait's end @@   ;
the end a short read told kept past an offer @@ src/hostdata/HeaderBlocks.cpp @@       blocks.EndSeen = false; @@       blocks.EndSeen = blocks.EndSeen;
whatever the lookup saw taken for a regular file @@ src/platform/DosPathsLinux.cpp @@     resolved.Regular = entry == EntryItself::Regular; @@     resolved.Regular = true;
an open that waits for a pipe's partner @@ src/platform/SharedFilesLinux.cpp @@   const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (access == OpenFor::Update ? O_RDWR : O_RDONLY); @@   const int flags = O_CLOEXEC | O_NOCTTY | (access == OpenFor::Update ? O_RDWR : O_RDONLY);
a read that brings fewer bytes than asked taken for the file's end @@ src/platform/SharedFiles.cpp @@     if (read.Count == 0) break; @@     if (read.Count < count - got) { got += read.Count; break; }
an interrupted call not made again @@ src/platform/SharedFiles.cpp @@   for (int n = 0; outcome.Kind == SysKind::Interrupted && n < InterruptedRetries; ++n) outcome = call(); @@   for (int n = 0; outcome.Kind == SysKind::Interrupted && n < 0; ++n) outcome = call();
a write that takes nothing asked again @@ src/platform/SharedFiles.cpp @@     if (wrote.Count == 0) return Failure(IoWriteFailed); @@     if (wrote.Count == 0) continue;
an interrupted close taken for a failure @@ src/platform/SharedFilesLinux.cpp @@   if (errno == EINTR) return Done(); @@   if (errno == EINTR) return FromErrno(Step::Transfer);
S showing the text where the header said it was @@ src/review/ReviewMenu.cpp @@         if (outcome.Failure.IoResult == 0) outcome.Failure = ShowOffered(base, place); @@         if (outcome.Failure.IoResult == 0) outcome.Failure = ShowMessage(header, base);
the pack's copies not looked at @@ src/review/WriteBack.cpp @@   look.Standing = look.HeaderCopy.Exists || look.TextCopy.Exists; @@   look.Standing = false;
the digest not compared @@ src/review/WriteBack.cpp @@   return ReadTextDigest(textPath, record).Digest == identity.TextDigest; @@   return true;
the waiting state not compared @@ src/review/WriteBack.cpp @@   if ((StatusFlags(record) & StatusUnv) != (offeredFlags & StatusUnv)) return false; @@   if (false) return false;
the read-back dropped @@ src/review/WriteBack.cpp @@     if (gotBack == 1 && back == status) break; @@     break;
the end-of-run check dropped @@ src/Quor.cpp @@   CheckDecisions(); @@   ;
the re-check after C with nothing toggled @@ src/review/BaseScan.cpp @@   relaid = relaid || walk.Changed || !SameLook(now, walk.Seen); @@   relaid = relaid || walk.Changed;
MBASES.DAT missing for a moment taken for missing @@ src/review/BaseScan.cpp @@   if (opened.Result == IoFileNotFound && WaitForOtherProgram(WaitCause::Settle, 0, true) == WaitTurn::Again) { @@   if (false) {
the base list's size not looked at @@ src/hostdata/MessageStore.cpp @@     const bool changed = watched || !SameFile(now, list.Seen) || now.Size != list.Seen.Size || @@     const bool changed = watched || !SameFile(now, list.Seen) ||
a message skipped while locked not remembered @@ src/review/BaseScan.cpp @@   if (ReadHeaderAt(file, index, skipped).Result == IoOk) { @@   if (false) {
the lock wait cut short @@ src/review/NoteRow.cpp @@   if (ConsoleClockMs() - Review.WaitStartMs >= Review.LockWaitMs) return WaitTurn::Over; @@   if (ConsoleClockMs() - Review.WaitStartMs >= Review.LockWaitMs / 2) return WaitTurn::Over;
the identity's fields not one definition @@ src/hostdata/MessageStore.cpp @@           .Subject = Subject(header), @@           .Subject = {},
a whole-file lock waited for each message @@ src/review/BaseScan.cpp @@   if (walk.WholeFileLocked) return Settled::SkippedLocked; @@   if (false) return Settled::SkippedLocked;
the part of a record a block ends in lost @@ src/hostdata/HeaderBlocks.cpp @@       std::memmove(room + into - carried, room + blocks.Buffer.Start + blocks.Count * HeaderSize, carried); @@       ;
a block a lock fails taken for a failure @@ src/hostdata/HeaderBlocks.cpp @@     if (HeldByAnotherProgram(status) && !oneByOne) { @@     if (false) {
the panel left as toggled at a break @@ src/tui/KeyWait.cpp @@   if (Toolkit.BeforeBreakMark != nullptr) Toolkit.BeforeBreakMark(); @@   if (false) Toolkit.BeforeBreakMark();
a directory this user can't enter taken for a missing file @@ src/platform/SharedFiles.cpp @@     return tried.Status.Result == IoAccessDenied && tried.Status.SysError != NotRegularFileError @@     return false && tried.Status.SysError != NotRegularFileError
a host path put into the cells as its UTF-8 bytes @@ src/review/NoteRow.cpp @@   return prefix + KeepEnd(Cp437FromUtf8(hostPath), ScreenColumns - prefix.size()); @@   return prefix + KeepEnd(hostPath, ScreenColumns - prefix.size());
the unmapped drive's hint left off the usage line @@ src/review/Startup.cpp @@   if (const char drive = UnmappedGivenDrive(cause); drive != 0) line += "; " + UnmappedDriveText(drive); @@   if (const char drive = UnmappedGivenDrive(cause); false) line += "; " + UnmappedDriveText(drive);
a log appended by a seek to its end and a write, as a DOS node does @@ src/platform/SharedFilesLinux.cpp @@   const ssize_t n = Calls().Write(static_cast<int>(handle), data, count); @@   const ssize_t n = (fcntl(static_cast<int>(handle), F_SETFL, O_WRONLY), lseek(static_cast<int>(handle), 0, SEEK_END), Calls().Write(static_cast<int>(handle), data, count));
a link planted at the board's log followed @@ src/platform/SharedFilesLinux.cpp @@   if (rule == AppendRule::OwnFile) flags |= O_NOFOLLOW; @@   ;
another name of another file taken for the board's log @@ src/platform/SharedFilesLinux.cpp @@   } else if (rule == AppendRule::OwnFile && info.st_nlink > 1) { @@   } else if (false) {
a pipe at the log waited for @@ src/platform/SharedFilesLinux.cpp @@   int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK; @@   int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY;
the rest of a short append dropped @@ src/platform/SharedFiles.cpp @@   for (size_t done = 0; done < bytes.size();) { @@   for (size_t done = 0; done < bytes.size(); done = bytes.size()) {
a failed close taken for a line written @@ src/platform/SharedFiles.cpp @@   if (status.Result == IoOk && closed.Kind != SysKind::Done) status = closed.Status; @@   (void)closed;
a log's colour codes removed once only @@ src/review/DecisionLog.cpp @@     if (plain.size() == text.size()) return plain.substr(0, most); @@     return plain.substr(0, most);
a line's end in a subject written into the log @@ src/review/DecisionLog.cpp @@     if (byte < 0x20 || byte == 0x7F) c = ' '; @@     ;
a moved decision logged where it was offered @@ src/review/DecisionLog.cpp @@   if (decided.Index + 1 != decided.Shown) { @@   if (false) {
no look at the log at the first offer @@ src/review/BaseScan.cpp @@   if (Review.Tally.Offered == 1) CheckDecisionLog(); @@   ;
the decisions before a break not logged @@ src/Quor.cpp @@     WriteDecisionLog(scan, true); @@     ;
the closing screen silent on the log @@ src/review/Startup.cpp @@   if (!Review.LogNote.empty()) WriteAt(MessageCol, LogNoteRow, LogNoteColour, Review.LogNote); @@   ;
no logs directory taken for the board's own @@ src/hostdata/HostConfig.cpp @@   return dir.empty() ? dir : Anchored(config.Anchor, std::move(dir)); @@   return Anchored(config.Anchor, std::move(dir));
a tab in a listed name kept @@ src/platform/Cp437Text.cpp @@     if (byte < 0x20 || byte == 0x7F) { @@     if (false) {
the listed count of a base's messages the waiting ones @@ src/review/PendingCount.cpp @@   const std::string count = "\t" + std::to_string(FileSizeRecords(file)); @@   const std::string count = "\t" + std::to_string(waiting.Count);
a post date before 1970 a day late @@ src/hostdata/MessageStore.cpp @@   const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400; @@   const int64_t days = seconds / 86400;
a listed name in UTF-8 whatever the locale @@ src/review/PendingCount.cpp @@   return PlainText(WithoutColourCodes(cp437), utf8); @@   return PlainText(WithoutColourCodes(cp437), true);
a logs directory stored without its separator joined as it stands @@ src/review/DecisionLog.cpp @@   if (dir.back() != '\\' && dir.back() != '/') dir.push_back(dir.find('\\') != std::string::npos ? '\\' : '/'); @@   ;
a lock's I/O error on Windows taken for no locks at all @@ src/platform/SharedFilesWindows.cpp @@       default: return IoAccessDenied;  // a device or network fault, told in the system's words @@       default: return IoInvalidFunction;
a pipe or a device on Windows told as access denied @@ src/platform/SharedFilesWindows.cpp @@     return Refused(NotRegularFileError); @@     return Refused(0);
a watched entry's news on Windows not taken @@ src/platform/DosPathsWindows.cpp @@   TakeAllNews(); @@   ;
news of another entry on Windows taken for the watched one's @@ src/platform/DosPathsWindows.cpp @@         if (SameName(name, dir.Names[i])) NoteChanged(dir.Paths[i], false); @@         NoteChanged(dir.Paths[i], false);
news beyond one read on Windows taken for none @@ src/platform/DosPathsWindows.cpp @@     for (const std::string& path : dir.Paths) NoteChanged(path, false); @@     ;
on Windows, a drive's root looked up as one of the board's paths @@ src/review/Startup.cpp @@   return where.Exists || IdentityAtPath(root).Exists ? std::string() : root; @@   return where.Exists ? std::string() : root;
on Windows, another program's open that shares nothing not waited for at the write @@ src/review/WriteBack.cpp @@     } else if (status.Result != IoSharingViolation) { @@     } else if (true) {
on Windows, the header file kept open while the menu waits @@ src/review/BaseScan.cpp @@   if (!IsOpen(walk.HeaderFile)) return; @@   return;
a decision whose check at the run's end failed left uncounted @@ src/review/DecisionCheck.cpp @@         Count(decided);  // the last state known @@         ;
the header file left open when its rewrite failed @@ src/review/WriteBack.cpp @@     const IoStatus closed = CloseFile(file); @@     const IoStatus closed = step.Outcome == Applied::Failed ? IoSuccess : CloseFile(file);
a stop taken without ncurses' handler (no repaint when continued) @@ src/terminal/TerminalLinux.cpp @@   set_term(Term.Screen); @@   set_term(Term.Screen); signal(SIGTSTP, SIG_DFL);
a failed append at the end not told on row 9 @@ src/review/DecisionLog.cpp @@     if (!Review.LogNote.empty()) break; @@     if (!Review.LogNote.empty()) { Review.LogNote.clear(); break; }
the look after the last read skipped for a base read by several reads @@ src/review/BaseScan.cpp @@   if (walk.Offered || Review.ReadAhead.Reads - walk.ReadsBefore > 1) { @@   if (walk.Offered) {
the board's news of the same tick believed after a wait @@ src/platform/DosPaths.cpp @@   Paths.NewsTakenTick = -1; @@   Paths.NewsTakenTick = Paths.NewsTakenTick;
the news left to age after the scan's looks from base to base @@ src/platform/DosPaths.cpp @@   Paths.NewsMayAge = letAge; @@   Paths.NewsMayAge = Paths.NewsMayAge || letAge;
stems told apart by the case of their letters @@ src/platform/NameTable.cpp @@     if (HashAt(slot) == hash && SameLetters(NameAt(table, slot), name)) return false; @@     if (HashAt(slot) == hash && NameAt(table, slot) == name) return false;
a read short of the size the open saw taken for the file's end @@ src/platform/SharedFiles.cpp @@     if (got < count && file.LookAtOpen.Exists && offset + static_cast<int64_t>(got) == file.LookAtOpen.Size) break; @@     if (got < count && file.LookAtOpen.Exists && offset + static_cast<int64_t>(got) <= file.LookAtOpen.Size) break;
EOF
)

rm -rf "$tree"
mkdir -p "$tree"
# Extracted with the time of now: a source that a mutant of an earlier run
# left compiled into $out/build is older than its object otherwise, and not
# built again.
git ls-files -co --exclude-standard | grep -v '^build' | tar -cf - -T - | tar -xmf - -C "$tree"
cmake -S "$tree" -B $out/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
# A mutant of the Windows half (its file's name says so), or one named as on
# Windows, is built for Windows too (x86-64, in the tree, where the Linux
# build's end-to-end tests of the Windows build look) and run against the
# Windows build's unit tests and those end-to-end tests; the others against
# the Linux tests alone.
windows=$tree/build-win
onWindows() {
  case "$1 $2" in *Windows* | "on Windows"*) return 0 ;; *) return 1 ;; esac
}

results=()
missed=0
while IFS= read -r row; do
  [ -n "$row" ] || continue
  what=${row%% @@ *}; rest=${row#* @@ }
  file=${rest%% @@ *}; rest=${rest#* @@ }
  old=${rest%% @@ *}; new=${rest#* @@ }
  cp "$file" "$tree/$file"
  if [ "$(grep -cxF -- "$old" "$file" || true)" != 1 ]; then
    results+=("NOT FOUND | $what | $file")
    missed=$((missed + 1))
    continue
  fi
  text=$(cat "$file")
  printf '%s\n' "${text/"$old"/"$new"}" >"$tree/$file"
  echo "== $what ($file)"
  if onWindows "$what" "$file"; then
    [ -f "$windows/CMakeCache.txt" ] || cmake -S "$tree" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=ON >/dev/null
    built() { cmake --build $out/build -j "$jobs" && cmake --build "$windows" -j "$jobs"; }
    suites=("$out/build -R ^windows\.(x86-64|wineserver)\." "$windows")
  else
    built() { cmake --build $out/build -j "$jobs"; }
    suites=("$out/build -E ^windows\.")
  fi
  if ! built >$out/build.log 2>&1; then
    results+=("CAUGHT    | $what | does not build")
  else
    failed=$(for suite in "${suites[@]}"; do
      set -- $suite
      dir=$1; shift
      (cd "$dir" && ctest -j "$jobs" --timeout 120 "$@" 2>&1)
    done | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (\(Failed\|Timeout\|Subprocess aborted\|SEGFAULT\)).*/\1/p' | head -3 | paste -sd ' ' -)
    if [ -n "$failed" ]; then
      results+=("CAUGHT    | $what | $failed")
    else
      results+=("MISSED    | $what | every test passed")
      missed=$((missed + 1))
    fi
  fi
  cp "$file" "$tree/$file"
done <<<"$mutants"

echo
echo "Mutants (the first failing tests of each):"
printf '%s\n' "${results[@]}"
[ "$missed" -eq 0 ]
