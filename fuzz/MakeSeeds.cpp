// Writes the seed corpus of every fuzz target into OUT/NAME/, one file per
// seed, from records the board writer makes: quor-fuzz-seeds OUT
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "support/BoardWriter.h"

namespace quor::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

// Collects one target's seeds as seed-1, seed-2 and so on. Dir has to exist before the first Add,
// which does not create it.
struct Seeds {
  std::string Dir;
  int Count = 0;
  bool Ok = true;

  void Add(const Bytes& bytes) {
    const std::string path = Dir + "/seed-" + std::to_string(++Count);
    // The write stands left of && so that it runs even after an earlier one failed, while Ok, once
    // false, stays false.
    Ok = test::WriteFileBytes(path, bytes.data(), bytes.size()) && Ok;
  }
};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// Low byte first, as FuzzInput's U16 and I32 read it: Le(12, 4) gives 12, 0, 0, 0. At most 4
// bytes, since a shift by 32 is undefined.
Bytes Le(uint32_t v, int bytes) {
  Bytes out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

Bytes HeaderBytes(const test::HeaderSpec& fields) {
  const auto header = test::MakeHeader(fields);
  return Bytes(header.begin(), header.end());
}

test::HeaderSpec SampleHeader() {
  test::HeaderSpec h;
  h.FromName = "Sysop";
  h.ToName = "All";
  h.Subject = "|12Welcome ^3aboard";
  h.ODate = "12/24/26  04:00";
  h.PDate = 0x5A3C1E00;
  h.Day = 4;
  h.StatusFlags = 4 | 64;
  h.NumReplies = 2;
  h.TextPosition = 1;
  h.TextSize = 200;
  return h;
}

const std::string ColouredText = test::MakeTextRun(
    {"|04Red|17on blue ^2care", "plain", "", "|15|23 bright on white |9 not a code ^ neither", "^0^9|00|24|99"});

// Exactly ten bytes, as the pager and header panel targets take ten; another count would shift
// every field behind it.
Bytes Palette() {
  return {0x07, 0x1F, 0x2E, 0x3B, 0x4C, 0x5D, 0x6A, 0x70, 0x8F, 0x9E};
}

// The leading kind byte picks the reader, and everything after it is that reader's file or record,
// so no length is stored.
void RecordSeeds(Seeds& s) {
  for (BoardGeneration g : {BoardGeneration::Classic, BoardGeneration::Modern}) {
    s.Add(Cat({{ConfigFile}, test::MakeHostConfig(g, "C:\\RG\\DATA\\", "C:\\RG\\MSGS\\")}));
    s.Add(Cat({{ConfigFile}, test::MakeHostConfig(g, "/srv/rg/data/", "/srv/rg/msgs/")}));
    s.Add(Cat({{BaseRecordBytes}, test::MakeBaseRecord(g, "|11General ^1chat", "GENERAL")}));
  }
  const Bytes shortConfig = test::MakeHostConfig(BoardGeneration::Classic, "C:\\RG\\DATA\\", "C:\\RG\\MSGS\\");
  // Keeps only the first 200 bytes, for a file that ends early; the record made above must be at
  // least that long.
  s.Add(Cat({{ConfigFile}, Bytes(shortConfig.begin(), shortConfig.begin() + 200)}));
  const auto scheme = test::MakeScheme({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  s.Add(Cat({{SchemeFile}, Bytes(scheme.begin(), scheme.end())}));
  s.Add(Cat({{HeaderRecordBytes}, HeaderBytes(SampleHeader())}));
}

void PagerSeeds(Seeds& s) {
  for (uint8_t rows : {25, 50}) {
    // The target adds MinRows back, so 25 is stored as 1 and 50 as 26. Then come flags 0 (page
    // from the buffer), a script length of 1 and Enter. The two Escs that end the paging are added
    // by the target.
    s.Add(Cat({{static_cast<uint8_t>(rows - MinRows)}, Palette(), {0, 1, 13}, Of(ColouredText)}));
  }
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("Line " + std::to_string(i) + " |0" + std::to_string(i % 10));
  // Forty lines do not fit on 25 rows, so the three Enters have further text to move through.
  s.Add(Cat({{1}, Palette(), {0, 3, 13, 13, 13}, Of(test::MakeTextRun(lines))}));
  const std::string text = test::MakeTextRun({"|12Loaded from the file", "second"});
  // Text positions count from 1, so Le(1, 4) with the text's own size asks for the whole file.
  s.Add(Cat({{1}, Palette(), {FromTextFile, 1, 13}, Le(1, 4), Le(static_cast<uint32_t>(text.size()), 2), Of(text)}));
  // Starts at the third byte and asks for 65535, far more than the file holds from there; the
  // target checks that the loaded length stays within the rest.
  s.Add(Cat({{1}, Palette(), {FromTextFile, 0}, Le(3, 4), Le(0xFFFF, 2), Of(text)}));
  // Texts past the text buffer's 65520 bytes, so that inputs that long are tried.
  const std::string longest = test::MakeTextRun(std::vector<std::string>(258, std::string(255, '|')));
  // 258 strings of 255 characters are 65790 bytes before any length bytes are counted.
  s.Add(Cat({{1}, Palette(), {0, 2, 13, 13}, Of(longest)}));
  s.Add(Cat({{1}, Palette(), {FromTextFile, 1, 13}, Le(2, 4), Le(0xFFFF, 2), Of(longest)}));
}

void HeaderPanelSeeds(Seeds& s) {
  for (BoardGeneration g : {BoardGeneration::Classic, BoardGeneration::Modern}) {
    s.Add(Cat({Palette(), Le(1, 4), Le(12, 4), HeaderBytes(SampleHeader()),
               test::MakeBaseRecord(g, "|11General ^1chat|1", "GENERAL")}));
  }
  // Long names, a long subject and the extreme numbers together: I32 reads 0x80000000 back as
  // -2147483648, eleven characters wide. The target then checks that nothing is drawn below the
  // panel.
  test::HeaderSpec full = SampleHeader();
  full.FromName = std::string(36, 'F');
  full.ToName = std::string(36, 'T');
  full.Subject = std::string(40, 'S');
  full.StatusFlags = 0xFF;
  s.Add(Cat({Palette(), Le(0x7FFFFFFF, 4), Le(0x80000000, 4), HeaderBytes(full),
             test::MakeBaseRecord(BoardGeneration::Classic, std::string(40, 'B'), "B")}));
}

void KeySeeds(Seeds& s) {
  const Bytes upCode = {EscapeCode, 0x03, 0x01};  // KEY_UP, 0403
  const Bytes sequences[] = {
      Of("vV dDsScCqQ\r\x1b"),
      Of("\x1b[A\x1b[1;5C\x1b[3~\x1b[15;3~\x1bOP\x1bOQ"),
      Of("\x1bj\xea\x7f"),
      Of("\xe2\x96\x91\xc3\xa9\xf0\x9f\x98\x80\xed\xa0\x80"),
      Cat({upCode, {EscapeCode, 0x9A, 0x01}, Of("\x1b"), upCode}),  // KEY_RESIZE is 0632
  };
  for (const Bytes& seq : sequences) {
    // The int{} gives the list one element type, since the | expressions are already int; without
    // it the loop would not compile.
    for (int flags :
         {0, int{KeysUtf8}, KeysUtf8 | KeysMoreMayCome, KeysUtf8 | KeysMoreMayCome | KeysEscWaited}) {
      // The 0 is the binding count, so the codes follow at once. Five sequences under four flag
      // sets make 20 seeds.
      s.Add(Cat({{static_cast<uint8_t>(flags), 0}, seq}));
    }
  }
  // One binding the terminal adds (a code past ncurses' own) and its use.
  s.Add(Cat({{KeysUtf8, 1, EscapeCode, 0x30, 0x02, 141}, {EscapeCode, 0x30, 0x02}, Of("\x1b"),
             {EscapeCode, 0x30, 0x02}}));
}

// The length is one byte, so a path may have at most 255 characters; 256 would be stored as 0 and
// its text read as further operations.
Bytes Step(uint8_t op, std::string_view path) {
  return Cat({{op, static_cast<uint8_t>(path.size())}, Of(path)});
}

void DosPathSeeds(Seeds& s) {
  for (uint8_t lower : {0, 1}) {
    s.Add(Cat({{lower}, Step(ResolveOp, "C:\\RG\\DATA\\MBASES.DAT"), Step(ResolveOp, "c:\\rg\\msgs\\general.hdr"),
               Step(ResolveOp, "\\RG\\..\\..\\RG\\RENEGADE.DAT"), Step(ResolveOp, "D:\\X")}));
    // The order matters: each relative path is resolved from the directory the changes before it
    // left.
    s.Add(Cat({{lower}, Step(ChangeDirOp, "C:\\RG"), Step(ResolveOp, "DATA\\SCHEME.DAT"),
               Step(ChangeDirOp, "MSGS"), Step(ResolveOp, "..\\DATA/mbases.dat"), Step(ChangeDirOp, "\\")}));
  }
  // InferOp and PatternOp take a second path without an op byte, so its length is written by hand
  // and must match: "C:\RG" is 5. A wrong one would turn the bytes after it into other operations.
  s.Add(Cat({{0}, Step(InferOp, "/srv/dos/RG"), Bytes{5}, Of("C:\\RG"), Step(InferOp, "/srv/dos/rg/data/"),
             Bytes{16}, Of("c:\\RG\\DATA\\MSGS\\")}));
  s.Add(Cat({{0}, Step(PatternOp, "*.HDR"), Bytes{11}, Of("general.hdr"), Step(PatternOp, "GEN?????.?"), Bytes{7},
             Of("GENERAL")}));
}

}  // namespace
}  // namespace quor::fuzz

int main(int argc, char** argv) {
  using namespace quor::fuzz;
  if (argc != 2) {
    std::fprintf(stderr, "usage: quor-fuzz-seeds OUT\n");
    return 2;
  }
  const std::string out = argv[1];
  // The result is not looked at, as the directory may be there already; one that could not be made
  // shows up as failed writes.
  mkdir(out.c_str(), 0755);
  struct Target {
    const char* Name;
    void (*Make)(Seeds&);
  };
  const Target targets[] = {{"Records", RecordSeeds}, {"Pager", PagerSeeds}, {"HeaderPanel", HeaderPanelSeeds},
                            {"Keys", KeySeeds}, {"DosPaths", DosPathSeeds}};
  bool ok = true;
  // A failed target does not stop the later ones; it only turns the exit code to 1.
  for (const Target& t : targets) {
    Seeds seeds{out + "/" + t.Name};
    mkdir(seeds.Dir.c_str(), 0755);
    t.Make(seeds);
    ok = ok && seeds.Ok;
  }
  return ok ? 0 : 1;
}
