/*
 * Keeps one table of pointers to the coordinate settings, which coordinate code reads through
 * Coord_Settings(). The table starts on the settings defined here, and Bind_Coord_Settings()
 * points each member at a given setting or back at these. The text code page is a separate value
 * that binding leaves alone.
 */
#include "engine/geo/ajustes_coordenadas.h"

#include "engine/base/var_config.h"

namespace {

TintConfig g_datum(true, "Coordenadas", "Datum", nullptr, 0);
TintConfig g_datum_display(true, "Coordenadas", "DatumDisplay", nullptr, 0);
TintConfig g_sistema(true, "Coordenadas", "Sistema", nullptr, 1);
TintConfig g_default_utm_zone(true, "Coordenadas", "Default_UTM_Zone", nullptr, 30);
TintConfig g_modo_grados_min_seg(true, "Coordenadas", "Modo_Grados_Min_Seg", nullptr, 1);
TintConfig g_precision_display(true, "Coordenadas", "Precision_Display", nullptr, 0);
TintConfig g_sistema_guardar(true, "Coordenadas", "Sistema_Guardar", nullptr, 1);

TAjustesCoordenadas const kPropios{&g_datum,   &g_datum_display,      &g_sistema,
                                   &g_default_utm_zone, &g_modo_grados_min_seg, &g_precision_display,
                                   &g_sistema_guardar};

// Holds addresses, not values: a bound setting that changes is seen here without binding again.
TAjustesCoordenadas g_ajustes = kPropios;

int g_codepage_texto = 65001;

}  // namespace

void Bind_Coord_Settings(TAjustesCoordenadas const* ajustes) {
  TAjustesCoordenadas const vacio;
  TAjustesCoordenadas const& a = ajustes != nullptr ? *ajustes : vacio;
  // A null member falls back to the engine's setting, not to the one bound before: a table with
  // only datum set also drops an earlier sistema.
  g_ajustes.datum = a.datum != nullptr ? a.datum : kPropios.datum;
  g_ajustes.datum_display = a.datum_display != nullptr ? a.datum_display : kPropios.datum_display;
  g_ajustes.sistema = a.sistema != nullptr ? a.sistema : kPropios.sistema;
  g_ajustes.default_utm_zone = a.default_utm_zone != nullptr ? a.default_utm_zone : kPropios.default_utm_zone;
  g_ajustes.modo_grados_min_seg =
      a.modo_grados_min_seg != nullptr ? a.modo_grados_min_seg : kPropios.modo_grados_min_seg;
  g_ajustes.precision_display = a.precision_display != nullptr ? a.precision_display : kPropios.precision_display;
  g_ajustes.sistema_guardar = a.sistema_guardar != nullptr ? a.sistema_guardar : kPropios.sistema_guardar;
}

// The reference is to the one table, so a later binding shows through a reference already held.
TAjustesCoordenadas const& Coord_Settings() { return g_ajustes; }

int Coord_Text_Codepage() { return g_codepage_texto; }

void Set_Coord_Text_Codepage(int codepage) { g_codepage_texto = codepage; }
