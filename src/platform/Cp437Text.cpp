// Code page 437 to UTF-8 and back, through the one glyph table.
#include "platform/Cp437Text.h"

#include <cstdint>

#include "terminal/Glyphs.h"

namespace quor {

namespace {

// Writes one to four bytes by the size of `c`: 0x2592 goes out as E2 96 92. Surrogates and values
// above 0x10FFFF are not checked for here.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The character of the well-formed UTF-8 sequence at text[i] and its length,
// or a length of 0 (overlong forms, surrogates and cut sequences included).
struct Decoded {
  char32_t Char;
  size_t Length;
};

// `i` must lie inside `text`, as the lead byte is read before any length check.
Decoded DecodeAt(std::string_view text, size_t i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  if (lead < 0x80) return {.Char = lead, .Length = 1};
  size_t length = 0;
  char32_t c = 0;
  // The smallest character that needs this many bytes; C0 80 decodes to 0, below 0x80, and is
  // refused as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {.Char = 0, .Length = 0};
  }
  if (i + length > text.size()) return {.Char = 0, .Length = 0};
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {.Char = 0, .Length = 0};
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {.Char = 0, .Length = 0};
  return {.Char = c, .Length = length};
}

// 0x80 to 0x9F count too: in UTF-8 they are valid two-byte sequences, so the decoder lets them
// through.
bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // Where `char` is signed, a byte from 0x80 up is negative; the cast brings it back to 128..255
  // for the lookup.
  for (char byte : cp437) AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(byte)));
  return out;
}

std::string PlainText(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out.push_back(' ');
    } else if (utf8) {
      AppendUtf8(out, Cp437Glyph(byte));
    } else {
      out.push_back(Cp437Ascii(byte));
    }
  }
  return out;
}

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const Decoded d = DecodeAt(utf8, i);
    // ASCII and undecodable bytes are both copied as one byte; stepping by a length of 0 would
    // never end the loop.
    if (d.Length <= 1) {
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    char byte = '?';
    // The table is searched in order, so the lowest byte wins if two share a glyph.
    for (int b = 1; b < 256; ++b) {
      if (Cp437Glyph(static_cast<uint8_t>(b)) == d.Char) {
        byte = static_cast<char>(b);
        break;
      }
    }
    out.push_back(byte);
    i += d.Length;
  }
  return out;
}

std::string PrintableUtf8(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const Decoded d = DecodeAt(bytes, i);
    // Only one byte is consumed even when a longer sequence decoded to a control: for C2 85, C2
    // becomes a glyph, then 85, now a stray continuation byte, becomes another.
    if (d.Length == 0 || IsControl(d.Char)) {
      AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(bytes[i])));
      ++i;
    } else {
      out.append(bytes.substr(i, d.Length));
      i += d.Length;
    }
  }
  return out;
}

}  // namespace quor
