// The projection text of map headers and calibration files: names, the own definition line, and the
// projection lines of OziExplorer, ECW, DEM and ArcInfo ".prj" files.

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/base/dstring_numeros.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/unidades.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_albers.h"
#include "engine/geo/proyeccion_lambert.h"
#include "engine/geo/proyeccion_tm.h"
#include "engine/geo/proyecciones_cilindricas.h"

namespace {

bool Empieza(char const* texto, char const* inicio) { return std::strncmp(texto, inicio, std::strlen(inicio)) == 0; }

// The zone after a prefix such as "NUTM": the integer value of the rest (0 when it is no number).
int Zona_Tras(char const* nombre, char const* prefijo) { return CDString(nombre + std::strlen(prefijo)).atoi(); }

// A UTM zone outside the globe is no zone to convert in; 0 keeps the zone of each position.
TProyeccionVirtual* UTM(int zona, bool norte) {
  if (zona < 0 || zona > 60) return nullptr;
  return new TProyeccionUTM(zona, norte);
}

TProyeccionVirtual* Por_Tabla(char const* nombre) {
  // The text up to and including the first ')' that is not the first character.
  DString prefijo;
  char const* cierre = std::strchr(nombre, ')');
  if (cierre != nullptr && cierre != nombre) {
    prefijo.memcpy(nombre, static_cast<int>(cierre - nombre + 1));
    prefijo.memcat(static_cast<int>(cierre - nombre + 1), "", 1);
  }
  DString const n(nombre);
  auto es = [&](std::initializer_list<char const*> nombres) {
    for (char const* x : nombres)
      if (n == x) return true;
    return false;
  };
  if (es({"(UTM) Universal Transverse Mercator", "Universal Transverse Mercator", "UTM"}) || prefijo == "(UTM)")
    return new TProyeccionUTM(0, true);
  if (Empieza(nombre, "NUTM")) return UTM(Zona_Tras(nombre, "NUTM"), true);
  if (Empieza(nombre, "MGA")) return UTM(Zona_Tras(nombre, "MGA"), false);
  if (Empieza(nombre, "SUTM")) return UTM(Zona_Tras(nombre, "SUTM"), false);
  if (es({"Latitude/Longitude", "geographic", "GEOGRAPHIC", "GEODETIC"})) {
    TProyeccionVirtual* p = new TProyeccionLatLon;
    p->Set_Metric(false);
    return p;
  }
  if (es({"Mercator", "MERCATOR"})) return new TProyeccionMercator;
  if (es({"Transverse Mercator", "TRANSVERSE MERCATOR"})) return new TProyeccionTransversalMercator;
  if (es({"Lambert Conformal Conic", "LAMBERT CONFORMAL CONIC"})) return new TProyeccionLambert_2SP;
  if (es({"(IG) Irish Grid", "Irish Grid"}) || prefijo == "(IG)") return new TProyeccion_TM_Irish;
  if (es({"(BNG) British National Grid", "BGN (British National Grid)", "TMOSGB"}) || prefijo == "(BNG)")
    return new TProyeccion_TM_BNG;
  if (es({"(SUI) Swiss Grid", "Swiss Grid"}) || prefijo == "(SUI)") return new TProyeccionSuiza;
  if (es({"Polyconic (American)", "Polyconic"})) return new TProyeccionPolyconic;
  if (prefijo == "(I)") return new TProyeccionLambert_I;
  if (prefijo == "(II)" || es({"LM2FRANC", "LM1FRE2D", "LM1FRA2D"})) return new TProyeccionLambert_II;
  if (prefijo == "(III)") return new TProyeccionLambert_III;
  if (prefijo == "(IV)") return new TProyeccionLambert_IV;
  return nullptr;
}

// The id word of a definition line as the writer leaves it, decimal digits only; -1 for anything else.
int Id_Decimal(DString const& palabra) {
  int const n = palabra.strlen();
  // Ids fit a byte; more digits than an int holds are no id.
  if (n < 1 || n > 9) return -1;
  for (int i = 0; i < n; ++i)
    if (palabra[i] < '0' || palabra[i] > '9') return -1;
  return palabra.atoi();
}

char const* Nombre_Corto_Unidad(int unidad) {
  static TUnidades const unidades;
  return unidades.Nombre_Unidad(unidad, false);
}

}  // namespace

bool TProyeccion::Set_From_Name(char const* nombre) {
  Release();
  if (nombre == nullptr) return false;
  if (TProyeccionVirtual* entrada = Proyecciones_Engine().Find_By_Name(nombre)) {
    Attach(entrada->Clone_With_Adjustment());
    return true;
  }
  TProyeccionVirtual* p = Por_Tabla(nombre);
  if (p == nullptr) return false;
  Attach(p);
  return true;
}

bool TProyeccion::Read_ECW_Projection(DString& nombre, DString& error) {
  if (nombre == "MERCATOR") nombre = "Elliptical Mercator";
  if (Set_From_Name(nombre.c_str())) {
    error.Empty();
    return true;
  }
  error = "Error reading ECW, projection not accepted: ";
  error += nombre;
  return false;
}

bool TProyeccion::Read_DEM_Projection(char const* nombre, DString& error) {
  if (Set_From_Name(nombre)) return true;
  error = "Error reading DEM, projection not accepted: ";
  error += nombre != nullptr ? nombre : "";
  return false;
}

void TProyeccion::Write_Definition(DString& texto) const {
  if (impl_ == nullptr) return;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d,", impl_->id);
  texto += buffer;
  texto += impl_->Short_Name();
  texto += ',';
  texto.SetPrecision_Floats(8);
  impl_->Write_Params(texto);
  TAjusteProy const& a = impl_->ajuste;
  if (!a.activo) return;
  texto += '|';
  texto += Nombre_Corto_Unidad(a.unidad_horizontal);
  texto += ',';
  texto += Nombre_Corto_Unidad(a.unidad_vertical);
  texto += ',';
  Anyade_Param(texto, a.factor_vertical);
  Anyade_Param(texto, a.desplazamiento.x);
  Anyade_Param(texto, a.desplazamiento.y, "");
}

bool TProyeccion::Read_IMP_Projection(char const* linea, DString& error) {
  Release();
  DString const texto(linea != nullptr ? linea : "");
  DString proyeccion, ajuste_texto;
  if (!texto.Separa_en_Dos_Por(proyeccion, ajuste_texto, '|')) {
    proyeccion = texto;
    ajuste_texto.Empty();
  }
  if (proyeccion.IsEmpty()) {
    error = "Projection not found";
    return false;
  }
  bool const numerico = proyeccion[0] >= '0' && proyeccion[0] <= '9';
  Vector<DString> palabras(10, 10);
  proyeccion.Separa_En_Palabras(",", palabras, -1, false, -1);
  if (numerico && palabras.Count() < 2) {
    if (Create(proyeccion.atoi())) return true;
    // An id nobody knows is refused with its text like an unknown name.
    error = "Error reading IMP file, projection not accepted: ";
    error += proyeccion;
    return false;
  }
  int const id = numerico ? Id_Decimal(palabras[0]) : -1;
  if (numerico) palabras.Delete_At(0);
  bool hallada = palabras.Count() > 0 && Set_From_Name(palabras[0].c_str());
  // The name that follows a built-in id may be a language's text (written in one language, read in
  // another, or missing and then equal to every other missing text), and two families may share one
  // (both geocentric forms are "ECEF"): when it names another projection or none, the id decides.
  // File-defined ids follow the order of the projection files, so those are found by name alone.
  if (id >= 0 && id < TListaProyecciones::kPrimerIdFichero && (!hallada || Id() != id)) {
    if (TProyeccionVirtual* entrada = Proyecciones_Engine().Find_By_Id(id)) {
      Attach(entrada->Clone_With_Adjustment());
      hallada = true;
    } else {
      TProyeccion fabricada;
      if (fabricada.Create(id)) {
        Attach(fabricada.impl_);
        fabricada.impl_ = nullptr;
        hallada = true;
      }
    }
  }
  if (!hallada) {
    error = "Error reading IMP file, projection not accepted: ";
    if (palabras.Count() > 0) error += palabras[0];
    return false;
  }
  bool const leido = impl_->Read_Params(palabras);
  if (!leido) {
    error = "Error reading IMP file: ";
    error += palabras[0];
  }
  TAjusteProy& a = impl_->ajuste;
  if (leido && !ajuste_texto.IsEmpty()) {
    Vector<DString> campos(6, 6);
    ajuste_texto.Separa_En_Palabras(",", campos, -1, false, -1);
    if (campos.Count() >= 5) {
      a.desplazamiento.x = campos[3].atof();
      a.desplazamiento.y = campos[4].atof();
    }
  }
  a.Actualiza();
  return leido;
}

bool TProyeccion::Read_MAP_Projection(char const* linea_map, char const* linea_setup, DString& error) {
  Release();
  Vector<DString> palabras(10, 10);
  CDString(linea_map != nullptr ? linea_map : "").Separa_En_Palabras(",", palabras, -1, false, -1);
  if (palabras.Count() < 2) {
    error = "Error reading MAP file.";
    return false;
  }
  if (!Set_From_Name(palabras[1].c_str())) {
    error = "Error reading MAP file: projection not compatible with Quorv-GPS: ";
    error += palabras[1];
    return false;
  }
  Vector<DString> setup(10, 10);
  CDString(linea_setup != nullptr ? linea_setup : "").Separa_En_Palabras(",", setup, -1, true, -1);
  impl_->ajuste.activo = false;
  return impl_->Read_Foreign_Params(setup);
}

bool TProyeccion::Read_PRJ_File(char const* nombre_fichero, DString& error, int& datum) {
  Release();
  TFicheroZKV fichero;
  TStringNomFitx const nombre(nombre_fichero != nullptr ? nombre_fichero : "");
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"),
                  nombre.c_str());
    error = buffer;
    return false;
  }
  bool const ok = Read_PRJ(fichero, error, datum);
  fichero.Cierra();
  return ok;
}

bool TProyeccion::Read_PRJ(TFicheroZKV& fichero, DString& error, int& datum) {
  Release();
  DString primera;
  fichero.get_linea(primera);
  // A well-known-text description (PROJCS[...]) is another format; it is named rather than misread.
  if (primera.strchr('[') > 0) {
    error = "Error reading PRJ file: well-known-text descriptions are not read: ";
    error += primera.SubString(0, primera.strchr('['));
    return false;
  }
  fichero.Posicionate64(0);
  return Read_PRJ_Lines(fichero, error, datum);
}

bool TProyeccion::Read_PRJ_Lines(TFicheroZKV& fichero, DString& error, int& datum) {
  Release();
  bool con_proyeccion = false, con_datum = false;
  bool resultado = true;
  DString linea;
  while (true) {
    fichero.get_linea(linea);
    if (linea.IsEmpty() && fichero.Fin_Lectura()) break;
    Vector<DString> palabras(2, 2);
    linea.Separa_En_Palabras("\t", palabras, 2, false, -1);
    if (palabras.Count() < 2) linea.Separa_En_Palabras(" ", palabras, 2, false, -1);
    if (palabras.Count() < 2) continue;
    palabras[0].Trim();
    DString valor(palabras[1]);
    valor.Trim();
    DString const& clave = palabras[0];
    if (clave == "Projection") {
      con_proyeccion = true;
      DString error_dem;
      if (Read_DEM_Projection(valor.c_str(), error_dem)) continue;
      error = error_dem;
      if (valor.strchr(',') >= 0 && Read_IMP_Projection(valor.c_str(), error)) continue;
      resultado = false;
    } else if (clave == "Datum") {
      con_datum = true;
      datum = Datums_Engine().Find_Datum(valor.c_str());
      if (datum < 0) {
        error = TIdiomaDefGPS::Texto('E', 56);
        error += valor;
        resultado = false;
      }
    } else if (clave == "Zone") {
      if (impl_ == nullptr) continue;
      int const zona = valor.atoi();
      // A zone beyond the globe would put the central meridian nowhere.
      if (zona < 1 || zona > 60) {
        error = "Error reading PRJ file: zone outside 1 to 60: ";
        error += valor;
        resultado = false;
        continue;
      }
      impl_->Set_Zone(static_cast<uint16_t>(zona));
    } else if (clave == "Xshift" || clave == "Yshift") {
      if (impl_ == nullptr) continue;
      double const v = Datof(valor.c_str(), true);
      if (clave == "Xshift") impl_->ajuste.desplazamiento.x = v;
      else impl_->ajuste.desplazamiento.y = v;
    }
  }
  if (!con_datum || !con_proyeccion) {
    error = "Data not found in PRJ file.";
    return false;
  }
  if (impl_ != nullptr) impl_->ajuste.Actualiza();
  return resultado;
}
