// Reading one field of a board record kept as bytes.
#include "hostdata/Fields.h"

#include <algorithm>

namespace quor {

std::string_view StringFieldView(const uint8_t* record, size_t size, size_t offset, size_t capacity) {
  if (offset >= size) return {};
  size_t length = std::min<size_t>(record[offset], capacity);
  length = std::min(length, size - offset - 1);
  return std::string_view(reinterpret_cast<const char*>(record + offset + 1), length);
}

std::string ReadStringField(const uint8_t* record, size_t size, size_t offset, size_t capacity) {
  return std::string(StringFieldView(record, size, offset, capacity));
}

}  // namespace quor
