// The skin's text commands and the data panels' field list on any bytes: a text command names an id only
// as "QuorvEngCommand:" and digits; removing a field keeps every byte that is not a field removed, with
// its comma, and leaves no ";;".
// Seeds: a command with digits and a tail, the prefix alone, a field list with headers, empty groups,
// text that is no list.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/shell/tarvik_app.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string const text = std::string(reinterpret_cast<char const*>(datos), n).c_str();
  int id = -1;
  if (TTarvikApp::TextCommandId(text.c_str(), id)) {
    if (text.rfind("QuorvEngCommand:", 0) != 0 || id < 0) std::abort();
    char const digit = text[16];
    if (digit < '0' || digit > '9') std::abort();
  }
  int const field = n > 0 ? datos[0] % 100 : 1;
  std::string const after = TTarvikApp::RemoveDataPanelField(text, field);
  if (after.find(";;") != std::string::npos) std::abort();
  // Only removed fields and their commas go; the filler only grows the text.
  std::string const again = TTarvikApp::RemoveDataPanelField(after, field);
  if (again != after) std::abort();
  return 0;
}
