/*
 * Presents an elevation grid as a map element, passing most queries, fields and drawing to the
 * grid it owns. The grid is built with this object as its relief map, so the coloured image the
 * grid makes is this map's own image. A null grid is the normal state before a load, after
 * emptying and after a failed read, and the methods that use the grid test for it first. Replacing
 * or deleting the grid takes the element's write lock, but the queries take none themselves, so
 * other threads must hold the element's lock around them.
 */
#include "engine/maps/elevation/relieve.h"

#include <cmath>
#include <exception>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/facade/config.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

constexpr int32_t kComandaSeparador = 10;
constexpr TEnumTipoMagnitudes kMagnitudAltitud = 2;
// Altitudes at or below this are no ground (the default of the hint's query lies below it).
constexpr float kSinAltitud = -9999.0f;

char const* const kExtensionesRelieve[] = {"HDR", "AUX", "PRJ", "GZ", "DAT", "FIL", "TIF", "USGS", "QDEM", nullptr};

bool Extension_De_Relieve(TStringNomFitx const& nombre) {
  // The list ends at its null entry, which must stay last. Plug-ins are asked only when no
  // built-in extension matches.
  for (char const* const* e = kExtensionesRelieve; *e != nullptr; ++e) {
    if (nombre.es_extension(*e)) return true;
  }
  TListaMapasPlugIn const& plugins = TListaMapasPlugIn::Global();
  return plugins.Can_Read_Relief(nombre) || plugins.Can_Read_Elevation(nombre);
}

void Anyade(TVectorComandas& menu, int32_t comanda) { menu.Anyade_Comanda(comanda, false, nullptr, nullptr, nullptr, -1); }

}  // namespace

TRelieve::TRelieve(TElementoGPS* padre) : TMapa(padre), Grid(nullptr) {
  tipo_obj = static_cast<uint8_t>(TipoObj_Relieve);
}

// The body runs before the TMapa part is destroyed, so the grid goes while the map it points to
// still exists.
TRelieve::~TRelieve() { Borra_Grid(); }

void TRelieve::Borra_Grid() {
  // Drawing and the altitude queries of other threads read the grid under the element's lock.
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  delete Grid;
  // Cleared before the lock is released, so a thread that takes the lock next finds null and not a
  // deleted grid.
  Grid = nullptr;
}

void TRelieve::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) {
  if (Grid == nullptr || Grid->Relief_Map == nullptr) return;
  // The relief map is this same object, so the call names TMapa's version; an ordinary virtual
  // call would come back here without end.
  Grid->Relief_Map->TMapa::Pinta_Elemento(dc, modo, tiempo, params);
}

void TRelieve::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord* posicion, TTemps64_UTC) {
  texto.Empty();
  if (Grid == nullptr || posicion == nullptr) return;
  float const a = Altitude_At(*posicion, -99999.0f);
  // The default of -99999 fails this test, so a point without an altitude leaves the text empty.
  // The negated form also turns away NaN.
  if (!(a > kSinAltitud)) return;
  TUnidades const& unidades = Unidades_Engine();
  double const v = unidades.Convierte_a_Usuario(a, kMagnitudAltitud);
  // The converted value is cut towards zero, not rounded: 123.9 shows as 123 and -0.6 as 0.
  texto << static_cast<long long>(std::trunc(v));
  texto += ' ';
  texto += unidades.Nombre_Unidad_Mag(kMagnitudAltitud);
}

void TRelieve::Nom__Elemento(DString& nombre) {
  nombre = nom.nom_fitx_ext();
  int const barra = nombre.strchr_inv('|');
  if (barra >= 0) nombre = nombre.SubString(barra + 1, nombre.strlen());
}

void TRelieve::Vacia() {
  Borra_Grid();
  nom.Empty();
  TeGuarde();
}

bool TRelieve::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  return LeeEx(nombre, error, monitor, false, nullptr);
}

bool TRelieve::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                     char const* opciones) {
  // Returns without touching `error`, unlike the unknown extension below, which writes a message
  // with the file name.
  if (nombre.es_extension("3DR")) return false;
  if (!Extension_De_Relieve(nombre)) {
    error = TIdiomaDefGPS::Texto('K', 24);
    error += ' ';
    error += nombre;
    return false;
  }
  return Load_Grid(nombre, error, monitor, solo_cabecera, opciones);
}

bool TRelieve::Load_Grid(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                         char const* opciones) {
  // The old grid goes before the new file is tried, so a failed load leaves the relief without a
  // grid and does not bring the former one back.
  Borra_Grid();
  auto* grid = new Tdem(this, this);
  {
    // The lock covers only the change of pointer. It ends with this block, before the file is
    // read, so it is not held for the whole read.
    TThreadBlockElem bloqueo(this, BlockElem_Escritura);
    Grid = grid;
  }
  flags &= ~kFlagVacio;
  if (!grid->LeeEx(nombre, error, monitor, solo_cabecera, opciones)) {
    // A grid that did not open answers nothing: every query gives its default.
    Borra_Grid();
    return false;
  }
  // The name is taken only after a successful read; a failed one leaves `nom` as it was.
  nom = nombre;
  return true;
}

TStringNomFitx TRelieve::Get_Nom_Guardar_Como() {
  TStringNomFitx nombre(nom);
  // A grid opened from a TIF is offered with the extension HDR, while HDR and QDEM names stay as
  // they are. Without a grid the name is returned unchanged.
  if (Grid != nullptr && !nom.es_extension("HDR") && !nom.es_extension("QDEM")) nombre.Cambia_Ext("HDR");
  return nombre;
}

void TRelieve::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  if (Grid != nullptr) Grid->Cambia_Datums_Todo(datum_desde, datum_hacia);
}

bool TRelieve::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                        bool con_unidad) {
  try {
    // The name belongs to the relief and is answered even without a grid; every other field needs
    // one.
    if (campo == kCampoNombre) {
      valor.SetString(nom.nom_fitx_ext());
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    }
    if (Grid == nullptr) {
      valor.texto = "Internal Error";
      return false;
    }
    return Grid->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
  } catch (std::exception const&) {
    valor.texto = "Undef. error in TRelieve::Retorna_Val_Campo_Global";
    return false;
  }
}

bool TRelieve::Incre_Extremos(TRectCoord& rect) {
  if (Grid == nullptr) return false;
  // Extends the caller's rectangle and does not replace it; without a grid it is left untouched.
  rect.Extend_By_Rect(Grid->Geo_Extent);
  return true;
}

TDibIGyMask* TRelieve::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = 1;
  fitx_icono.Empty();
  return nullptr;
}

bool TRelieve::NombreElemNatural() const { return !nom.es_extension("TXT"); }

bool TRelieve::RequierePreguntarProy(TStringNomFitx const& nombre) const { return nombre.es_extension("TXT"); }

void TRelieve::Obten_Campos_Props(TCampos& campos) {
  if (Grid != nullptr) {
    Grid->Obten_Campos_Props(campos);
  } else {
    // Without a grid the name is the one field that `Retorna_Val_Campo_Global` can still answer,
    // so it alone is listed.
    campos.Anyade(kCampoNombre);
  }
}

bool TRelieve::Modificado() const { return TElementoGPS::Modificado() || (Grid != nullptr && Grid->Modificado()); }

bool TRelieve::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t) {
  // This bit selects a short menu of its own and the other bits are then ignored.
  if ((flags_menu & 0x40) != 0) {
    for (int32_t c : {343, 354, 157}) Anyade(menu, c);
    return true;
  }
  for (int32_t c : {653, 650, kComandaSeparador}) Anyade(menu, c);
  // Bit 4 removes 652 and bit 2 adds 123. With flags 0 the entries are 653, 650, separator, 652,
  // separator; with flags 2, 123 follows 652.
  if ((flags_menu & 4) == 0) Anyade(menu, 652);
  if ((flags_menu & 2) != 0) Anyade(menu, 123);
  Anyade(menu, kComandaSeparador);
  // The submenu appears only with both bits clear and while grids are shown as maps, the same
  // setting that stops `Tdem::Paint` from drawing.
  if ((flags_menu & 4) == 0 && (flags_menu & 2) == 0 && static_cast<bool>(TConfig::Global().Dems_as_Maps)) {
    auto* sub = new TVectorComandas;
    for (int32_t c : {358, 357}) Anyade(*sub, c);
    menu.Anyade_Popup(TIdiomaDefGPS::Texto('K', 91).c_str(), sub, -1);
  }
  return true;
}

bool TRelieve::Load_Image(int32_t, DString&, bool*, int32_t, void*, char const*) {
  // Must be forced: the relief map already exists, being this object, and an unforced call would
  // return before making the image. The result is true even without a grid.
  if (Grid != nullptr) Grid->Create_Relief_Map(true, nullptr);
  return true;
}

float TRelieve::Altitude_At(TPuntoCoord const& punto, float defecto) const {
  if (Grid == nullptr) return defecto;
  return Grid->Altitude_At(punto, 0, defecto, nullptr);
}

bool TRelieve::Covers(TPuntoCoord const& punto, bool margen, bool con_datos) const {
  return Grid != nullptr && Grid->Has_Data_At(punto, margen, con_datos);
}

bool TRelieve::Min_Max(TRectCoord const& rect, float& minimo, float& maximo) const {
  // Without a grid the result is false and both outputs keep the caller's values.
  return Grid != nullptr && Grid->Min_Max(rect, minimo, maximo);
}

void TRelieve::Paint_Grid(IDCcoord& dc, int32_t segundo, TParamsSubTDib* params) {
  // Visibility is tested here; `Tdem::Paint` adds its own conditions, the setting for drawing the
  // whole grid and grids not being shown as maps.
  if (Grid != nullptr && (flags & kFlagVisible) != 0) Grid->Paint(dc, segundo, params);
}
