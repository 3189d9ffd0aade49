// Writes test boards: RENEGADE.DAT, SCHEME.DAT, MBASES.DAT and message bases
// (.HDR and .dat) into a temporary directory, every field at its offset and
// every byte a record does not use filled with a recognisable non-zero
// pattern, in either generation's layout. Also a temporary directory that
// removes itself.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostdata/HostConfig.h"

namespace quor::test {

// A fresh directory under /tmp, removed with everything in it at the end of
// its scope. Path has no trailing slash.
struct TempDir {
  std::string Path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// No drive mapping from the test's own environment (QUOR_DRIVE_A .. Z)
// leaks into a case.
void ClearDriveVariables();

// Record sizes of the files written here.
constexpr size_t ClassicConfigBytes = 9471;
constexpr size_t ModernConfigBytes = 11392;
constexpr size_t SchemeBytes = 231;
constexpr size_t ClassicBaseBytes = 272;
constexpr size_t ModernBaseBytes = 413;
constexpr size_t HeaderBytes = 326;

// Raw bytes laid over a record after its fields are written: a length byte
// that lies, a field the writer has no option for.
struct BytePatch {
  size_t Offset;
  std::vector<uint8_t> Bytes;
};

struct HeaderSpec {
  std::string FromName;
  std::string ToName;
  // Unset: where and how long the writer put this header's text run.
  std::optional<int32_t> TextPosition;
  std::optional<uint16_t> TextSize;
  int32_t PDate = 0;
  uint8_t Day = 0;
  uint8_t StatusFlags = 0;
  uint16_t NumReplies = 0;
  std::string Subject;
  std::string ODate;
  std::vector<std::string> Lines;   // the text, one length-prefixed line each
  std::optional<std::string> RawText;  // the run's bytes as given, instead of Lines
  std::vector<BytePatch> Patches;
};

struct BaseSpec {
  std::string Name;  // BaseName, may hold colour codes
  std::string File;  // BaseFile: the file stem
  std::vector<HeaderSpec> Headers;
  bool WriteHeaderFile = true;  // false: the base has no .HDR
  bool WriteTextFile = true;
  size_t HeaderTrailingBytes = 0;  // a partial record after the last header
  std::vector<BytePatch> RecordPatches;  // over its MBASES.DAT record
};

enum class StoredPathForm : uint8_t {
  Host,  // absolute Linux paths ending in '/': ROOT/DATA/
  Dos,   // DOS paths: DosBoardDir + "DATA\", with drive DosDrive mapped on ROOT
};

struct BoardSpec {
  BoardGeneration Generation = BoardGeneration::Classic;
  StoredPathForm PathForm = StoredPathForm::Host;
  // The board directory as DOS sees it (Dos form): drive, colon, backslashes,
  // ending in a backslash. On the host it is ROOT + the part after the drive.
  std::string DosBoardDir = "C:\\RG\\";
  std::string DataSubdir = "DATA";
  std::string MsgSubdir = "MSGS";
  // Host spelling of the directories below ROOT; unset: as stored (lowered
  // when LowerCaseNames).
  std::optional<std::string> HostDataSubdir;
  std::optional<std::string> HostMsgSubdir;
  std::optional<std::string> HostBoardSubdir;  // Dos form only
  // renegade.dat, scheme.dat, mbases.dat, stem.hdr, and lower-case directories.
  bool LowerCaseNames = false;
  // Stored exactly as given, instead of the form's paths.
  std::optional<std::string> StoredDataDir;
  std::optional<std::string> StoredMsgDir;
  // The logs directory (LogsPath), in the form's paths and made on the host;
  // unset: the field keeps the fill pattern. StoredLogsDir: stored exactly
  // as given instead (nothing made).
  std::optional<std::string> LogsSubdir;
  std::optional<std::string> StoredLogsDir;

  // File lengths: unset gives one whole record; smaller truncates, larger
  // extends with the fill pattern.
  std::optional<size_t> ConfigFileBytes;
  std::vector<BytePatch> ConfigPatches;
  bool WriteConfig = true;

  std::array<uint8_t, 10> Colours = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::optional<size_t> SchemeFileBytes;
  bool WriteScheme = true;

  std::vector<BaseSpec> Bases;
  size_t BaseListTrailingBytes = 0;
  bool WriteBaseList = true;
};

// Where everything was put (host paths); the board directory ends in '/'.
struct BoardPaths {
  std::string BoardDir;    // the argument to give the program
  std::string DriveRoot;   // Dos form: the host directory of DosBoardDir's drive
  std::string DataDir;     // host directory, ending in '/'
  std::string MsgDir;
  std::string StoredDataDir;  // as written into RENEGADE.DAT
  std::string StoredMsgDir;
  std::string LogsDir;         // host directory of LogsSubdir, ending in '/'; or empty
  std::string StoredLogsDir;
  std::string LogFile;         // LogsDir + "SYSOP.LOG" (lowered with LowerCaseNames)
  std::string ConfigFile;
  std::string SchemeFile;
  std::string BaseListFile;
  std::vector<std::string> HeaderFiles;  // one per base, in order
  std::vector<std::string> TextFiles;
};

// The fill pattern's byte at offset i of a record.
uint8_t FillByte(size_t i);

// One record's bytes.
std::vector<uint8_t> MakeHostConfig(BoardGeneration generation, std::string_view dataDir,
                                    std::string_view msgDir);
// LogsPath (a string[40]) laid into a RENEGADE.DAT record.
void PutLogsDir(std::vector<uint8_t>& config, BoardGeneration generation, std::string_view logsDir);
std::vector<uint8_t> MakeScheme(const std::array<uint8_t, 10>& colours);
std::vector<uint8_t> MakeBaseRecord(BoardGeneration generation, std::string_view name,
                                    std::string_view file);
// TextPosition and TextSize as the layout gives them (0 when unset).
std::array<uint8_t, HeaderBytes> MakeHeader(const HeaderSpec& header);
// Length-prefixed lines, no terminator.
std::string MakeTextRun(const std::vector<std::string>& lines);

BoardPaths WriteBoard(const std::string& root, const BoardSpec& layout);

// Small file helpers for tests.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);
bool WriteFileBytes(const std::string& path, std::string_view bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace quor::test
