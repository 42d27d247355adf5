/*
 * Keeps a list of places in memory and moves it to and from its text file. Lee fills geocodes from
 * the lines that parse and lineas_no_leidas from the rest; GravateComo opens the target and lets
 * Escribe put both back, places first. The other methods work on geocodes itself: they order it,
 * put a single home entry at its head, paint the symbols and hand the places out as children.
 * Slots of that vector may be empty, so the loops over it ask Exists before they touch an entry.
 */
#include "engine/vectormaps/lista_geo_codes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/graphics/idc_coord.h"

namespace {

constexpr char kExtension[] = "gwpt";

// Shared by reading and writing, and asked before the file is opened, so a wrong name touches
// nothing on disk or in the list.
bool Extension_Valida(TStringNomFitx const& nombre, DString& error) {
  if (nombre.es_extension(kExtension)) return true;
  error = "Not a place list (\".gwpt\"): ";
  error += nombre.c_str();
  return false;
}

// Home entries before the others, then name, city, street and street short by bytes.
int Compara(TGeoCode const* a, TGeoCode const* b) {
  bool const casa_a = a->tipo == TGeoCode::kTipoCasa;
  bool const casa_b = b->tipo == TGeoCode::kTipoCasa;
  if (casa_a != casa_b) return casa_a ? -1 : 1;
  // The first field that differs decides, and later fields matter only between equals. By bytes
  // "Zoo" comes before "alba", as ASCII capitals precede small letters.
  for (auto campo : {&TGeoCode::nombre, &TGeoCode::ciudad, &TGeoCode::calle, &TGeoCode::calle_corta}) {
    int const c = (a->*campo).Strcmp((b->*campo).c_str());
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

TListaGeoCodes::TListaGeoCodes() : TElementoGPS(TipoObj_Generico, nullptr) {}

TListaGeoCodes::~TListaGeoCodes() = default;

bool TListaGeoCodes::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  if (!Extension_Valida(nombre, error)) return false;
  TFicheroZKV fichero;
  DString motivo;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT, &motivo)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
    return false;
  }
  // Cleared only after the open succeeded, which is what keeps the old content when it fails.
  geocodes.Clear(true);
  lineas_no_leidas.Clear(true);
  fichero.Lee_BOM();
  if (monitor != nullptr) monitor->Start(static_cast<int32_t>(std::min<int64_t>(fichero.FileSize64(), INT32_MAX)));
  DString linea;
  int32_t numero = 0;
  int32_t primera_mala = -1;
  while (fichero.get_linea_CR(linea)) {
    ++numero;
    // Counted before the text is converted, with 2 for the line end, so the progress follows the
    // file's size in bytes.
    if (monitor != nullptr) monitor->Incre(linea.strlen() + 2);
    fichero.TransformStrCodepage(linea);
    // A line is its text up to a NUL byte, as the place reader and the writer see it.
    DString const texto(linea.c_str());
    // Blank lines were once the end of the file; they end nothing now and are not kept.
    DString recortada(texto);
    recortada.Saca_Espacios_AntesDespues();
    if (recortada.IsEmpty()) continue;
    auto* g = new TGeoCode;
    // The untrimmed text goes to the parser; the trimmed copy serves only to detect blank lines.
    if (g->Lee_Str_wptg(texto.c_str())) {
      geocodes.Insert(g);
      continue;
    }
    delete g;
    lineas_no_leidas.Insert_New() = texto;
    if (primera_mala < 0) primera_mala = numero;
  }
  fichero.Cierra();
  if (primera_mala >= 0) {
    if (TRegistra* log = TRegistra::Comun()) {
      DString texto;
      texto.Dsprintf("%d lines of %s are no places (first: line %d); kept for the next save",
                     lineas_no_leidas.Count(), nombre.c_str(), primera_mala);
      log->Log(texto.c_str(), true);
    }
  }
  nom = nombre;
  TeGuarde();
  return true;
}

bool TListaGeoCodes::Escribe(TFicheroZKV& fichero, TMonitorProc* monitor) const {
  fichero.Guarda_BOM(DUString::default_codepage);
  if (monitor != nullptr) monitor->Start(geocodes.Count() + lineas_no_leidas.Count());
  auto const guarda = [&](DString& linea) {
    // A line that begins the file with the bytes of a byte-order mark would be taken for one on the next
    // read and change how the whole file decodes; a blank line first keeps it a line (the reader skips
    // blank lines).
    auto const b = static_cast<unsigned char>(linea.c_str()[0]);
    // A position of 0 means that Guarda_BOM wrote nothing. Behind a real mark the first bytes of a
    // line cannot be mistaken for one.
    if (fichero.PosActual64() < 1 && (b == 0xEF || b == 0xFE || b == 0xFF) && !fichero.GuardaBytes("\r\n", 2))
      return false;
    linea += "\r\n";
    if (!fichero.GuardaBytes(linea.c_str(), linea.strlen())) return false;
    if (monitor != nullptr) monitor->Incre(1);
    return true;
  };
  DString linea;
  for (int32_t i = 0; i < geocodes.Count(); ++i) {
    if (!geocodes.Exists(i)) continue;
    geocodes[i].Guarda_Str_wptg(linea);
    if (!guarda(linea)) return false;
  }
  for (int32_t i = 0; i < lineas_no_leidas.Count(); ++i) {
    linea = lineas_no_leidas[i];
    if (!guarda(linea)) return false;
  }
  return true;
}

bool TListaGeoCodes::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                                 char const* /*opciones*/) {
  if (!Extension_Valida(nombre, error)) return false;
  TFicheroZKV fichero;
  DString motivo;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE, &motivo)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  if (!Escribe(fichero, monitor)) {
    // A partial file must not replace the old one, so it is abandoned here instead of closed.
    fichero.Abandona();
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  DString cierre;
  if (!fichero.Cierra(&cierre) || !fichero.Cierra(&cierre)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    if (!cierre.IsEmpty()) {
      error += ": ";
      error += cierre;
    }
    return false;
  }
  // The list takes the new name only after everything above has succeeded.
  nom = nombre;
  TeGuarde();
  return true;
}

void TListaGeoCodes::SortBy(int32_t /*clave*/) {
  // A stable sort: entries the keys do not tell apart stay in the order the user gave them.
  std::vector<TGeoCode*> orden;
  for (int32_t i = 0; i < geocodes.Count(); ++i) {
    if (geocodes.Exists(i)) orden.push_back(&geocodes[i]);
  }
  std::stable_sort(orden.begin(), orden.end(), [](TGeoCode const* a, TGeoCode const* b) { return Compara(a, b) < 0; });
  // Clear(false) empties the vector without destroying the places, as orden still points to them
  // and they go back in below. Empty slots are dropped on the way.
  geocodes.Clear(false);
  for (TGeoCode* g : orden) geocodes.Insert(g);
}

TGeoCode* TListaGeoCodes::GetHome() {
  for (int32_t i = 0; i < geocodes.Count(); ++i) {
    if (geocodes.Exists(i) && geocodes[i].tipo == TGeoCode::kTipoCasa) return &geocodes[i];
  }
  return nullptr;
}

void TListaGeoCodes::Anyade_Home(TGeoCode& casa) {
  // A geocode already in the list is taken out before the loop, which would otherwise delete the
  // very object about to be inserted if it is a home entry.
  int32_t const propia = geocodes.Find(&casa);
  if (propia >= 0) geocodes.Remove_At(propia - geocodes.Base());
  // Runs backwards, so a deletion does not shift the entries still to be visited.
  for (int32_t i = geocodes.Count() - 1; i >= 0; --i) {
    if (geocodes.Exists(i) && geocodes[i].tipo == TGeoCode::kTipoCasa) geocodes.Delete_At(i);
  }
  casa.tipo = TGeoCode::kTipoCasa;
  casa.nombre = TGeoCode::Texto_Casa();
  geocodes.Insert(&casa, 0);
  TeModifique();
}

void TListaGeoCodes::Pinta(IDCcoord& dc) {
  float const metros_pixel = dc.UnitsPerPixel();
  // Written as a negation so that a NaN scale also draws nothing.
  if (!(metros_pixel > 0.0f) || metros_pixel > kMaxMetrosPorPixel) return;
  // The last drawn lies on top: the list's first entry.
  for (int32_t i = geocodes.Count() - 1; i >= 0; --i) {
    if (!geocodes.Exists(i)) continue;
    TGeoCode& g = geocodes[i];
    if (!g.posicion.Rellenado()) continue;
    if (dc.visible_area.Is_Valid() && !dc.visible_area.Contains(g.posicion)) continue;
    TDibIGyMask* simbolo = g.Simbolo();
    if (simbolo == nullptr) continue;
    TPointIG pixel;
    if (!dc.CoordToPixel(g.posicion, pixel)) continue;
    dc.DrawSymbol(pixel, *simbolo, false);
  }
}

void TListaGeoCodes::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (int32_t i = 0; i < geocodes.Count(); ++i) {
    // Hands out the list's own objects, so the pointers are good only while those entries live.
    if (geocodes.Exists(i)) hijos.Insert(&geocodes[i]);
  }
}
