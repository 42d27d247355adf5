// Outside bytes in the code pages texts come in (UTF-8, the ANSI pages, Arabic and Hebrew) turned into
// UTF-16 and back, right-to-left sentences put into drawing order, and machine ids.

#include <string>

#include "engine/base/device_id.h"
#include "engine/base/dstring.h"
#include "engine/base/dustring.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  char const* t = texto.c_str();
  for (int codepage : {65001, 1252, 1256, 1255, 0, 28591, 936}) {
    DUString ancho(t, -1, codepage);
    DUString partes(texto.data(), static_cast<int>(n), codepage);
    ancho.ReverseFrase();
    (void)ancho.IndexOf(u' ', 0);
    ancho.Reverse(1, -1);
    DString vuelta;
    vuelta.SetCodepage(codepage);
    vuelta.Lee_Unicode(ancho);
    vuelta.Lee_Unicode(partes, partes.strlen() / 2);
    DString s(t);
    s.SetCodepage(codepage);
    s.ChangeCodepage(65001);
    s.ChangeCodepage(codepage);
    s.IsUTF8();
    s.ExpandeEnyesStrassenEtc();
  }
  DString id;
  DeviceId_From_Machine_Id(t, id);
  return 0;
}
