/*
 * Converts string text between code pages and to and from UTF-16 through the shared TCodePages
 * tables. The code page travels in the header next to the text, so each conversion first asks
 * GetCodepage() how to read or write the bytes. Changing from one code page to another goes
 * through UTF-16, and the header takes the new number only once the new bytes are written.
 */
#include <cstring>
#include <memory>

#include "engine/base/code_pages.h"
#include "engine/base/dstring.h"
#include "engine/base/dustring.h"

namespace {

constexpr char const* kErrorUtf16 = "utf16 error!";

int Longitud_Wide(char16_t const* texto) {
  int n = 0;
  while (texto[n] != 0) ++n;
  return n;
}

// Code page 1 converts as the system's code page 0.
int Para_Convertir(int codepage) { return codepage == 1 ? 0 : codepage; }

}  // namespace

DString::DString(char16_t const* texto) {
  if (texto != nullptr) Lee_Unicode(texto, -1);
}

DString& DString::operator=(char16_t const* texto) {
  // A null source empties the string here, while the constructor leaves the new string untouched.
  Lee_Unicode(texto, -1);
  return *this;
}

DString& DString::operator+=(char16_t const* texto) {
  if (texto == nullptr) return *this;
  DString parte;
  parte.Incre_A(1, true);
  // The part carries this string's own header value, so that an empty string keeps following the
  // process default when it had 0.
  parte.Cab()->codepage = m_str != nullptr ? Cab()->codepage : parte.Cab()->codepage;
  parte.Lee_Unicode(texto, -1);
  return *this += parte;
}

// n counts UTF-16 units, not characters; a negative n reads up to the terminator.
void DString::Lee_Unicode(char16_t const* texto, int n) {
  if (texto == nullptr || n == 0) {
    Vacia();
    return;
  }
  if (n < 0) n = Longitud_Wide(texto);
  if (n == 0) {
    Vacia();
    return;
  }
  TCodePages const& codepages = TCodePages::Global();
  int codepage = Para_Convertir(GetCodepage());
  // With no destination this call only measures; the second call writes once the buffer has room,
  // with one byte more for the terminator added below.
  int bytes = codepages.From_Wide(codepage, texto, n, nullptr, 0);
  int escritos = 0;
  if (bytes > 0) {
    Incre_A(bytes + 1, true);
    escritos = codepages.From_Wide(codepage, texto, n, m_str, Cab()->capacidad);
  }
  if (escritos <= 0) {
    *this = kErrorUtf16;
    return;
  }
  m_str[escritos] = 0;
}

void DString::ChangeCodepage(int codepage) {
  if (codepage < 0) codepage = DUString::default_codepage;
  int origen = GetCodepage();
  if (origen == codepage) return;
  // 1 is recorded as 0, in line with Para_Convertir.
  uint16_t registrado = static_cast<uint16_t>(codepage == 1 ? 0 : codepage);
  int n = strlen();
  if (n == 0) {
    // The header exists only with a buffer, so a null text needs one before its code page can be
    // recorded.
    if (m_str == nullptr) Incre_A(1, true);
    Cab()->codepage = registrado;
    return;
  }
  TCodePages const& codepages = TCodePages::Global();
  int desde = Para_Convertir(origen);
  int hacia = Para_Convertir(codepage);
  int unidades = codepages.To_Wide(desde, m_str, n, nullptr, 0);
  // The UTF-16 copy is complete before the buffer is resized and overwritten, because source and
  // result share m_str. The owner frees it on the early returns too.
  std::unique_ptr<char16_t[]> wide(new char16_t[static_cast<size_t>(unidades) + 4]);
  int convertidas = codepages.To_Wide(desde, m_str, n, wide.get(), unidades + 4);
  int bytes = convertidas > 0 ? codepages.From_Wide(hacia, wide.get(), convertidas, nullptr, 0) : 0;
  // A conversion that gave nothing leaves the text and its code page as they were: no bytes are lost.
  if (bytes <= 0) return;
  Incre_A(bytes + 20, true);
  int escritos = codepages.From_Wide(hacia, wide.get(), convertidas, m_str, Cab()->capacidad);
  if (escritos <= 0) return;
  m_str[escritos] = 0;
  Cab()->codepage = registrado;
}

void DString::SetCodepage(int codepage, int nuevo) {
  // ChangeCodepage takes its source from GetCodepage(), so the code page the bytes are really in
  // must be set before converting to nuevo.
  SetCodepage(codepage);
  if (codepage != nuevo) ChangeCodepage(nuevo);
}

// One well-formed multi-byte sequence is enough to mark the whole text as UTF-8; pure ASCII gives
// false and keeps its code page. C3 A9 passes: C3 announces one more byte, and A9 has the
// continuation bits 10.
bool DString::IsUTF8() {
  int n = strlen();
  unsigned char const* p = reinterpret_cast<unsigned char const*>(m_str);
  for (int i = 0; i < n; ++i) {
    int extra = (p[i] & 0xE0) == 0xC0 ? 1 : (p[i] & 0xF0) == 0xE0 ? 2 : (p[i] & 0xF8) == 0xF0 ? 3 : 0;
    // The whole sequence must lie inside the text.
    if (extra == 0 || i + extra >= n) continue;
    bool bien = true;
    for (int k = 1; k <= extra; ++k) bien = bien && (p[i + k] & 0xC0) == 0x80;
    if (bien) {
      SetCodepage(TCodePages::kUtf8);
      return true;
    }
  }
  return false;
}

bool DString::SimplificaAcentosEnyesEtc() {
  return TCodePages::Global().Fold_String(*this, TCodePages::kPliegaBusqueda) > 0;
}

bool DString::ExpandeEnyesStrassenEtc() { return TCodePages::Global().Expand_Variants(*this); }

int DString::KeyFromUTFToCodepage(int key, int codepage) {
  return TCodePages::Global().Key_To_Codepage(key, codepage);
}
