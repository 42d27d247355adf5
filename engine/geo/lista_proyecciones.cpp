/*
 * Builds and searches the projection catalogue. Load empties the list, then adds the built-in
 * projections, the transverse Mercator files and the user definitions, in that order. The last
 * group is made by cloning an entry already in the list, so the earlier groups must be in place
 * first. The lookups scan the same list from the front, by id or by name, and find nothing until
 * Load has run.
 */
#include "engine/geo/lista_proyecciones.h"

#include "engine/base/iterador_fitx.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/definicion_proy.h"
#include "engine/geo/proyeccion_albers.h"
#include "engine/geo/proyeccion_lambert.h"
#include "engine/geo/proyeccion_tm.h"
#include "engine/geo/proyecciones_cilindricas.h"

namespace {

int Compara_Nombres(DString const* a, DString const* b, void*) { return a->Strcmp(b->c_str()); }

// The files of the program's "projections" folder that match the pattern, in name order, so that the
// ids they get do not depend on the order of the folder listing.
void Ficheros(char const* patron, Vector<DString>& nombres) {
  TStringNomFitx ruta("projections");
  ruta.Set_Path_Exe();
  ruta += "\\";
  ruta += patron;
  TIteradorFitx it(ruta);
  while (it.Siguiente()) {
    if (!it.es_carpeta) nombres.Insert_New() = it.actual;
  }
  // The upper bound is inclusive; the count test keeps an empty list from passing -1.
  if (nombres.Count() > 1) nombres.QuickSort(0, nombres.Count() - 1, Compara_Nombres, nullptr);
}

void Registra_Rechazo(char const* motivo, DString const& fichero) {
  DString linea(motivo);
  linea += " ";
  linea += fichero;
  linea += "\r\n";
  RegistraComun(linea.c_str(), true);
}

}  // namespace

TListaProyecciones::TListaProyecciones() : lista_(20, 20, true) {}

TListaProyecciones::~TListaProyecciones() {}

// A rejected file does not fail the load: it is left out and the rest go on.
bool TListaProyecciones::Load(DString&) {
  lista_.Clear(true);
  TProyeccionVirtual* const integradas[] = {
      new TProyeccionDefault,          new TProyeccionUTM(0, true),     new TProyeccionLatLon,
      new TProyeccionMercator,         new TProyeccionTransversalMercator, new TProyeccionLambert_2SP,
      new TProyeccionLambert_1SP,      new TProyeccion_TM_BNG,          new TProyeccion_TM_Irish,
      new TProyeccionLambert_I,        new TProyeccionLambert_II,       new TProyeccionLambert_III,
      new TProyeccionLambert_IV,       new TProyeccionLambert_II_etendu, new TProyeccionLambert_93,
      new TProyeccionSuiza,            new TProyeccionPolyconic,        new TProyeccionAlbers,
      new TProyeccionLambert_AzimuthalEqualArea, new TProyeccionEquirectangular, new TProyeccionMercatorElliptical,
  };
  for (TProyeccionVirtual* p : integradas) lista_.Insert(p);

  // One counter serves both file groups and advances only after an insertion, so a rejected file
  // leaves no gap. With three TM files and the second unreadable, the first gets kPrimerIdFichero
  // and the third kPrimerIdFichero + 1. Adding or removing a file can therefore shift the ids of
  // those after it.
  int id = kPrimerIdFichero;
  Vector<DString> nombres(10, 10);
  Ficheros("QuorvTMProy_*.dat", nombres);
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    // Extended points carry the id in one byte.
    if (id > kMaxId) {
      Registra_Rechazo("Projection id above 255, file left out:", nombres[i]);
      // Going on instead of stopping gives every remaining file its own line in the log.
      continue;
    }
    TProyeccion_TM_File* tm = new TProyeccion_TM_File(id);
    if (!tm->Read_File(nombres[i].c_str())) {
      delete tm;
      Registra_Rechazo("Error reading TM proy: ", nombres[i]);
      continue;
    }
    lista_.Insert(tm);
    ++id;
  }

  nombres.Clear(true);
  Ficheros("QuorvProy_*.dat", nombres);
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    TDefinicionProy d;
    if (!d.Read(nombres[i].c_str())) continue;
    // The search covers everything inserted so far, so a definition may build on a TM file or on a
    // definition whose file name sorts earlier.
    TProyeccionVirtual* base = Find_By_Name(d.proyeccion.c_str());
    if (base == nullptr) continue;
    if (id > kMaxId) {
      Registra_Rechazo("Projection id above 255, file left out:", nombres[i]);
      continue;
    }
    TProyeccionVirtual* clon = base->Clone_With_Adjustment();
    if (!clon->Set_Definition(d, id)) {
      // The clone has not reached lista_ yet, so it is released here, and its id goes to the next
      // file.
      delete clon;
      continue;
    }
    clon->ajuste.unidad_horizontal = d.unidad;
    clon->ajuste.Actualiza();
    clon->nombre_fichero = TStringNomFitx(nombres[i]).nom_fitx_ext();
    lista_.Insert(clon);
    ++id;
  }
  return true;
}

DString TListaProyecciones::Display_Name(int indice) { return lista_[indice].Display_Name(); }

bool TListaProyecciones::Is_Predefined_At(int indice) { return lista_[indice].Is_Predefined(); }

int TListaProyecciones::Id_At(int indice) const { return lista_[indice].id; }

TProyeccionVirtual* TListaProyecciones::Find_By_Id(int id) const {
  int const i = Index_Of_Id(id);
  // Position 0 is a valid entry, so only a negative index means not found.
  return i < 0 ? nullptr : const_cast<TProyeccionVirtual*>(&lista_[i]);
}

int TListaProyecciones::Index_Of_Id(int id) const {
  for (int32_t i = 0; i < lista_.Count(); ++i)
    if (lista_[i].id == id) return i;
  return -1;
}

// The first match in list order wins, so a built-in projection hides a file projection of the same
// name. Null and empty names give nullptr.
TProyeccionVirtual* TListaProyecciones::Find_By_Name(char const* nombre) const {
  if (nombre == nullptr || nombre[0] == 0) return nullptr;
  DString buscado(nombre);
  buscado.A_Mayusculas(true);
  for (int32_t i = 0; i < lista_.Count(); ++i) {
    TProyeccionVirtual& p = const_cast<TProyeccionVirtual&>(lista_[i]);
    if (p.Short_Name().Strcmpi(nombre) == 0 || p.Display_Name().Strcmpi(nombre) == 0) return &p;
    if (!p.otros_nombres.IsEmpty() && p.otros_nombres.strstrpos(buscado.c_str(), 0, false, true, true) >= 0) return &p;
  }
  return nullptr;
}

// Gives nullptr when no entry carries the configured id.
TProyeccionVirtual* TListaProyecciones::Default_Projection() const {
  return Find_By_Id(*Coord_Settings().sistema);
}

// The catalogue is constructed empty on the first call, and every caller shares it.
TListaProyecciones& Proyecciones_Engine() {
  static TListaProyecciones catalogo;
  return catalogo;
}
