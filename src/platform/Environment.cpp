// Start-up environment detection on the console, and the allocation policy.
#include "platform/Environment.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/Console.h"

namespace quor {

PlatformState Platform;

namespace {

constexpr uint8_t RowsWhenUnreported = 25;

// Whether a locale name's character set is UTF-8 ("en_US.UTF-8", "de_DE.utf8").
bool LocaleAsksForUtf8(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (char c : codeset) {
    if (c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded == "utf8";
}

}  // namespace

void ResetPlatform() {
  Platform = PlatformState{};
  Platform.AllocationsLeft = -1;
}

EnvironmentRecord DetectEnvironment() {
  return {.Monochrome = Console.Monochrome, .ScreenRows = Console.Rows != 0 ? Console.Rows : RowsWhenUnreported};
}

void SetLocaleFromEnvironment() {
  // The character set is all the screen needs of the locale; the program's
  // words are English, and the system's words beside them (an error's
  // text) stay English too. Every other category loaded was a tenth of the
  // start where the locales are not in one archive.
  if (std::setlocale(LC_CTYPE, "") != nullptr) return;
  // The terminal is UTF-8 all the same, as the name says; without a locale
  // that exists ncursesw would write only ASCII stand-ins.
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (LocaleAsksForUtf8(name)) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void* Allocate(size_t bytes) {
  if (Platform.AllocationsLeft == 0) return nullptr;
  if (Platform.AllocationsLeft > 0) --Platform.AllocationsLeft;
  return std::calloc(1, bytes);
}

void Release(void* block) {
  std::free(block);
}

}  // namespace quor
