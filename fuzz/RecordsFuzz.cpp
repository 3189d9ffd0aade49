// The record readers over arbitrary bytes: RENEGADE.DAT and SCHEME.DAT read
// from a file in the target's own temporary directory, a base record and a
// message header read field by field.
#include <algorithm>
#include <string>

#include "FuzzInput.h"
#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"

namespace quor::fuzz {
namespace {

void ReadConfigFile(FuzzInput& in) {
  test::TempDir dir;
  const std::string path = dir.Path + "/RENEGADE.DAT";
  const std::vector<uint8_t> bytes = in.Rest();
  Require(test::WriteFileBytes(path, bytes.data(), bytes.size()));
  ResetFiles();
  HostConfigRecord config;
  const uint16_t result = ReadHostConfig(path, config).Result;
  if (result != IoOk) {
    Require(config.Bytes.empty());
    return;
  }
  Require(config.Bytes.size() == HostConfigRecordSize(config.Generation));
  Require(config.Bytes.size() <= bytes.size());
  const std::string dataDir = DataDir(config);
  const std::string msgDir = MsgDir(config);
  // A stored string is believed only as far as its capacity; a relative one
  // is placed in the board's own directory.
  const size_t room = config.Anchor.size() + 40;
  if (config.Generation == BoardGeneration::Modern) Require(dataDir.size() <= room && msgDir.size() <= room);
}

void ReadSchemeFile(FuzzInput& in) {
  test::TempDir dir;
  const std::string path = dir.Path + "/SCHEME.DAT";
  const std::vector<uint8_t> bytes = in.Rest();
  Require(test::WriteFileBytes(path, bytes.data(), bytes.size()));
  ResetFiles();
  ColourSchemeRecord scheme;
  Require(ReadColourScheme(path, scheme).Result == IoOk);
  // What the file holds, then zeros.
  for (size_t i = 0; i < scheme.size(); ++i) Require(scheme[i] == (i < bytes.size() ? bytes[i] : 0));
}

void ReadBaseRecord(FuzzInput& in) {
  const MessageBaseRecord base{in.Rest()};
  Require(BaseName(base).size() <= 40);
  const std::string file = BaseFile(base);
  if (IsPlainStem(file)) Require(file.find_first_of("/\\:") == std::string::npos && file != "..");
}

void ReadHeader(FuzzInput& in) {
  MessageHeader header{};
  const std::vector<uint8_t> bytes = in.Take(HeaderSize);
  std::copy(bytes.begin(), bytes.end(), header.Bytes.begin());
  Require(FromName(header).size() <= 255 && ToName(header).size() <= 255);
  Require(Subject(header).size() <= 40);
  (void)ODate(header);
  (void)TextPosition(header);
  (void)TextSize(header);
  (void)PDate(header);
  (void)Day(header);
  (void)NumReplies(header);
  (void)StatusFlags(header);
}

}  // namespace
}  // namespace quor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quor::fuzz;
  FuzzInput in{data, size};
  switch (in.Byte() % RecordKinds) {
    case ConfigFile: ReadConfigFile(in); break;
    case SchemeFile: ReadSchemeFile(in); break;
    case BaseRecordBytes: ReadBaseRecord(in); break;
    case HeaderRecordBytes: ReadHeader(in); break;
  }
  return 0;
}
