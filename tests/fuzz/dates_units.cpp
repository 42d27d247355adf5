// Dates, times and values with units as typed by the user or stored in settings and logs.

#include <string>

#include "engine/base/temps.h"
#include "engine/base/unidades.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  char const* t = texto.c_str();
  {
    TTemps a, b, c, d, e, f, g;
    a.Read_Time(t);
    b.Read_Date_Mon(t);
    c.Read_Date_Time_Mon(t);
    d.Read_Date(t);
    e.Read_Date_Time_YMD(t);
    e.Read_Date_Time_YMD(t, ",;");
    f.Read_Date_YMD(t);
    g.Read_Date_DMY(t);
    DString salida;
    for (TTemps* x : {&a, &b, &c, &d, &e, &f, &g}) {
      x->Date_Time_Mon_Text_ms(salida);
      x->Date_Time_ISO(salida);
      x->Time_Text(salida, true, true, true, true);
    }
  }
  TUnidades unidades;
  for (TEnumTipoMagnitudes m = 0; m <= 12; ++m) (void)unidades.Lee_String_Unit(m, t);
  (void)unidades.Busca_Unidad(t);
  return 0;
}
