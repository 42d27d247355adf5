// Code-page table files on any bytes: the loader, and a table it accepted used for every conversion,
// folding and case mapping of a text.
// Seeds: data/symbols/codepages

#include <cstring>
#include <string>

#include "engine/base/code_pages.h"
#include "engine/base/dstring.h"
#include "tests/fuzz/support/fuzz_env.h"

// Loads the input as a code-page table twice, from memory and through a file, and works with the
// table the file gave. A refused file ends the input, while the result of the memory load is
// ignored. An accepted table converts a text to wide units and back, then maps single characters
// and whole strings.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TCodePageQuorv registro;
  DString error;
  TCodePages::Load_Table_Bytes(registro, datos, static_cast<int64_t>(n), &error);

  std::string ruta = quorv_fuzz::Escribe("codepage9999.dat", datos, n);
  TCodePages tablas;
  if (!tablas.Add_Table_File(quorv_fuzz::Nombre(ruta).c_str())) return 0;
  int codepage = tablas.Table(0).codepage;
  unsigned char bytes[257];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
  bytes[256] = 0;
  // Starting at bytes[1] skips the zero byte, so the text is 1 to 255, closed by the NUL in
  // bytes[256].
  char const* texto = reinterpret_cast<char const*>(bytes) + 1;
  int unidades = tablas.To_Wide(codepage, texto, 255, nullptr, 0);
  // The call with a null buffer gives the size; the extra unit keeps this buffer non-empty when
  // that size is 0 or negative.
  std::u16string ancho(static_cast<size_t>(unidades > 0 ? unidades : 0) + 1, u'\0');
  int escritas = tablas.To_Wide(codepage, texto, 255, ancho.data(), static_cast<int>(ancho.size()));
  int m = tablas.From_Wide(codepage, ancho.data(), escritas, nullptr, 0);
  std::string vuelta(static_cast<size_t>(m > 0 ? m : 0) + 1, '\0');
  tablas.From_Wide(codepage, ancho.data(), escritas, vuelta.data(), static_cast<int>(vuelta.size()));
  // The keys tried run from 128 to 9563 (128 + 255 * 37), well past one byte.
  for (int c = 0; c < 256; ++c) {
    unsigned char u = static_cast<unsigned char>(c);
    (void)tablas.Fold_Char(codepage, u, TCodePages::kPliegaBusqueda);
    (void)tablas.Fold_Char(codepage, u, TCodePages::kPliegaEstricto);
    (void)tablas.Upper_Char(codepage, u, true);
    (void)tablas.Lower_Char(codepage, u, true);
    (void)tablas.Key_To_Codepage(0x80 + c * 37, codepage);
  }
  DString s(texto);
  s.SetCodepage(codepage);
  tablas.Upper_String(s, true);
  tablas.Lower_String(s, false);
  tablas.Fold_String(s, TCodePages::kPliegaEstricto);
  tablas.Expand_Variants(s);
  return 0;
}
