// Reading one field of a board record kept as bytes: a string whose length
// byte claims more than its capacity or the record's end is cut there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

constexpr size_t UnboundedString = 255;  // a plain string: only the record bounds it

std::string ReadStringField(const uint8_t* record, size_t size, size_t offset, size_t capacity);
// The same, as the bytes in the record.
std::string_view StringFieldView(const uint8_t* record, size_t size, size_t offset, size_t capacity);

}  // namespace quor
