/*
 * Saves and loads a session as a text profile with one value per line, where the order of the
 * lines is the format. Read takes all the lines into memory through Lineas, closes the file,
 * clears the session and refills it; Write puts the same fields out through Escritor, so a change
 * to one needs its match in the other. The version number, which stands after the first two lists,
 * tells Read which later fields to expect. Apart from those in otros, file names are stored
 * encoded and are decoded by Resolve_Names when reading ends.
 */
#include "engine/facade/session_profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/dstring_busca.h"
#include "engine/base/dstring_numeros.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"

namespace {

// Line numbers in section 'E' of the language tables: one for a file that cannot be opened, one
// for a profile with a version above kVersion.
constexpr int32_t kLineaNoAbre = 50;
constexpr int32_t kLineaVersionNueva = 49;

// Stands for an empty text in the file. A text that is exactly this word therefore reads back as
// empty.
char const kVacio[] = "VOID";
char const kFinLinea[] = "\r\n";

DString Formato_Desconocido(TStringNomFitx const& nombre) {
  DString error("Unknown file format: ");
  error += nombre;
  return error;
}

DString Perfil_Danyado(TStringNomFitx const& nombre) {
  DString error("Damaged profile: ");
  error += nombre;
  return error;
}

DString No_Abre(TStringNomFitx const& nombre) {
  DString error;
  error.Dsprintf(TIdiomaDefGPS::Formato('E', kLineaNoAbre, "s", "Cannot open file %s"), nombre.c_str());
  return error;
}

bool Es_Perfil(TStringNomFitx const& nombre) { return nombre.es_extension("qjt") || nombre.es_extension("prf"); }

// A map served over the network is never a local file, so its absence on disk says nothing.
bool Es_Web(DString const& nombre) {
  for (char const* prefijo : {"http://", "https://", "ecwp://"}) {
    if (Dstrncmpi(nombre.c_str(), prefijo, static_cast<int>(std::strlen(prefijo))) == 0) return true;
  }
  return false;
}

// Lists start at Base(), which need not be 0, and may have gaps, so each index is tested before it
// is used. The name is passed by reference and f may change it in place.
template <class F>
void Cada_Nombre(VectorP<TStringNomFitx>& lista, F&& f) {
  for (int32_t i = lista.Base(); i < lista.Base() + lista.Count(); ++i) {
    if (lista.Exists(i)) f(lista[i]);
  }
}

// ---- Reading ----

// The lines of the file as the reader takes them: blank lines skipped, blanks and tabs cut at both
// ends, "VOID" read as an empty line. A ';' is part of the line: names may hold one.
class Lineas {
 public:
  // Takes in the whole file at once, which lets Read close it before parsing and lets Cuenta know
  // how many lines are left.
  explicit Lineas(TFicheroZKV& f) {
    DString linea;
    while (f.get_linea_CR(linea)) {
      f.TransformStrCodepage(linea);
      linea.Saca_EspaciosTabs_AntesDespues();
      if (linea.IsEmpty()) continue;
      // Must come after the test for blank lines: emptied any earlier, the line would be skipped
      // and every later field would move up by one.
      if (std::strcmp(linea.c_str(), kVacio) == 0) linea.Vacia();
      lineas_.push_back(linea);
    }
  }

  bool Fin() const { return i_ >= lineas_.size(); }
  size_t Quedan() const { return lineas_.size() - i_; }
  // Past the end every line reads empty.
  DString Siguiente() { return Fin() ? DString() : lineas_[i_++]; }

  // A count line: a decimal number of no more lines than follow it; false otherwise (the line is read).
  bool Cuenta(int32_t& n) {
    if (Fin()) return false;
    DString const linea = Siguiente();
    char const* s = linea.c_str();
    if (*s == 0) return false;
    // Checked at each digit, so the value can never overflow, however long the line. With 12 lines
    // left, "12" is accepted and "13" fails at its second digit. A sign or any other character
    // fails too.
    int64_t v = 0;
    for (; *s != 0; ++s) {
      if (*s < '0' || *s > '9') return false;
      v = v * 10 + (*s - '0');
      if (v > static_cast<int64_t>(Quedan())) return false;
    }
    n = static_cast<int32_t>(v);
    return true;
  }

  // A count and that many names into the list; empty names are not added.
  bool Lista(VectorP<TStringNomFitx>& lista) {
    // The count is of lines, not of names kept: an empty name still uses up its line. If the count
    // itself is bad, the list is left as it was.
    int32_t n = 0;
    if (!Cuenta(n)) return false;
    for (int32_t k = 0; k < n; ++k) {
      DString const nombre = Siguiente();
      if (!nombre.IsEmpty()) lista.Insert(new TStringNomFitx(nombre));
    }
    return true;
  }

  // A position: easting, northing and zone lines; false when they are no UTM point.
  bool Punto_UTM(TPuntoUTM& utm) {
    // All three lines are taken before anything is judged, so a bad or empty point still leaves
    // the reader at the next field.
    DString const x = Siguiente();
    DString const y = Siguiente();
    DString const zona = Siguiente();
    DString error;
    return utm.Parse(x.c_str(), y.c_str(), zona.c_str(), error);
  }

 private:
  std::vector<DString> lineas_;
  size_t i_ = 0;
};

// A number that never fails: text without digits gives 0, and one out of range gives the nearest
// limit, so "99999999999" reads as INT32_MAX. Both tests are needed because long has 32 bits on
// some platforms, where errno tells, and 64 on others, where the comparison does.
int32_t Entero(DString const& texto) {
  errno = 0;
  long const v = std::strtol(texto.c_str(), nullptr, 10);
  if (errno != 0 || v > INT32_MAX || v < INT32_MIN) return v < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(v);
}

// ---- Writing ----

class Escritor {
 public:
  explicit Escritor(TFicheroZKV& f) : f_(f) {}

  // Empty texts are written "VOID", so that the reader, which skips blank lines, keeps its place.
  void Linea(char const* texto) {
    // After the first failed write nothing more is written, and Ok() stays false to the end, so
    // Write need not test each line.
    if (!ok_) return;
    DString linea(texto != nullptr && *texto != 0 ? texto : kVacio);
    linea += kFinLinea;
    ok_ = f_.GuardaBytes(linea.c_str(), linea.strlen());
  }
  void Linea(DString const& texto) { Linea(texto.c_str()); }
  void Numero(int32_t n) {
    DString texto;
    texto << n;
    Linea(texto);
  }
  void Real(double v, int decimales) {
    DString texto;
    texto.SetPrecision_Floats(decimales);
    texto << v;
    Linea(texto);
  }
  // The name as it is stored: the program folder as its macro.
  void Nombre(DString const& nombre) {
    // Encoding changes the name itself, so it is done on a copy and the session keeps its usable
    // names.
    TStringNomFitx codificado(nombre);
    codificado.CodificaNomFitx();
    Linea(codificado);
  }
  // With `codifica` the names are stored as Nombre does; the further files are kept as they stand.
  void Lista(VectorP<TStringNomFitx> const& lista, bool codifica = true) {
    // The slots in use are counted first, as Count() may include gaps. The number must equal the
    // lines that follow: a list of three slots with one gap writes 2 and then two names.
    int32_t n = 0;
    for (int32_t i = lista.Base(); i < lista.Base() + lista.Count(); ++i) {
      if (lista.Exists(i)) ++n;
    }
    Numero(n);
    for (int32_t i = lista.Base(); i < lista.Base() + lista.Count(); ++i) {
      if (!lista.Exists(i)) continue;
      if (codifica) {
        Nombre(lista[i]);
      } else {
        Linea(lista[i]);
      }
    }
  }
  // Easting, northing and zone; a point without UTM form is three empty fields, which read back as no
  // position.
  void Punto(bool hay, TPuntoUTM const& utm) {
    DString x, y, zona;
    if (hay) {
      utm.X_Text(x);
      utm.Y_Text(y);
      utm.Zone_Text(zona);
    }
    Linea(x);
    Linea(y);
    Linea(zona);
  }

  bool Ok() const { return ok_; }

 private:
  TFicheroZKV& f_;
  bool ok_ = true;
};

}  // namespace

// The extension is tested before Read is called, so a refused name leaves the present session as
// it was.
bool TSessionProfile::Load(TStringNomFitx const& nombre, DString& error) {
  if (!Es_Perfil(nombre)) {
    error = Formato_Desconocido(nombre);
    return false;
  }
  return Read(nombre, error);
}

bool TSessionProfile::Save(TStringNomFitx const& nombre, DString& error) {
  // Entries whose files are gone leave the session itself, not just the file, and they do so even
  // if the name is refused below.
  Purge_Missing();
  if (!Es_Perfil(nombre)) {
    error = Formato_Desconocido(nombre);
    return false;
  }
  return Write(nombre, error);
}

bool TSessionProfile::Write(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE)) {
    error = No_Abre(nombre);
    return false;
  }
  Escritor w(f);
  // The place where older files held their one map. Maps now have their own list further down, so
  // this line is always empty but must be there for Read.
  w.Linea(kVacio);
  w.Lista(tracks);
  w.Lista(relieves);
  w.Numero(kVersion);
  bool const con_vista = vista_valida && rect_vista.Is_Valid();
  // Each corner takes three lines whether or not there is a view. One corner without UTM form is
  // enough for Read to take no view at all.
  for (TPuntoCoordE const* esquina : {&rect_vista.esquina1, &rect_vista.esquina2}) {
    TPuntoUTM utm;
    bool const hay = con_vista && esquina->Get_UTM(utm);
    w.Punto(hay, utm);
  }
  w.Lista(rutas);
  int32_t n_mapas = 0;
  for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
    if (mapas.Exists(i)) ++n_mapas;
  }
  w.Numero(n_mapas);
  for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
    if (mapas.Exists(i)) w.Nombre(mapas[i].nombre);
  }
  w.Linea(texto_a);
  w.Linea(texto_b);
  w.Lista(balizas);
  // A line the layout keeps and that carries nothing.
  w.Linea(kVacio);
  w.Lista(otros, false);
  w.Linea(texto_c);
  w.Numero(modo_3d);
  // The camera lines exist only when the mode is not 0, and Read uses the same test to know
  // whether to expect them.
  if (modo_3d != 0) {
    w.Real(valor_camara1, 3);
    w.Real(valor_camara2, 3);
    for (TPuntoCoord const* punto : {&ojo, &objetivo}) {
      TPuntoUTM utm;
      bool const hay = punto->Get_UTM(utm);
      w.Punto(hay, utm);
      w.Real(punto->altitud, 3);
    }
  }
  // A failed write is remembered by the file: its close drops the ".$$$", keeps the old profile and
  // says why.
  DString motivo;
  bool const cerrado = f.Cierra(&motivo);
  if (!f.Cierra(&motivo) || !cerrado || !w.Ok()) {
    error = motivo.IsEmpty() ? No_Abre(nombre) : motivo;
    return false;
  }
  return true;
}

bool TSessionProfile::Read(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    error = No_Abre(nombre);
    return false;
  }
  Lineas l(f);
  f.Cierra();
  // Done only once the file has been opened and read, so a profile that cannot be opened leaves
  // the session untouched. The file name is set after it, because Clear empties that too, and
  // Resolve_Names needs it.
  Clear();
  fichero = nombre;
  // Whatever stops the reading keeps what was read, with its names as files.
  auto danyado = [&]() {
    Resolve_Names();
    error = Perfil_Danyado(nombre);
    return false;
  };

  // Older files held their one map here.
  DString const primera = l.Siguiente();
  if (!primera.IsEmpty()) {
    auto* mapa = new TFitxPerfil;
    mapa->nombre = primera;
    mapas.Insert(mapa);
  }
  if (!l.Lista(tracks) || !l.Lista(relieves)) return danyado();
  // A file that ends after the first two lists has no version line, and that is a complete
  // profile, not a damaged one.
  if (l.Fin()) {
    Resolve_Names();
    return true;
  }
  // An unreadable version counts as 0: the view is still read, and every field that needs version
  // 2 or more is passed over.
  int32_t const version = Entero(l.Siguiente());
  // The layout beyond this point is unknown, so the reading stops with an error, but the maps,
  // tracks and reliefs already read stay in the session.
  if (version > kVersion) {
    Resolve_Names();
    error = TIdiomaDefGPS::Texto('E', kLineaVersionNueva);
    return false;
  }
  TPuntoUTM a, b;
  // Both corners are read before either is tested. Joined in one condition, a bad first corner
  // would leave the second one's three lines unread and shift all that follows.
  bool const a_ok = l.Punto_UTM(a);
  bool const b_ok = l.Punto_UTM(b);
  if (a_ok && b_ok) {
    rect_vista.esquina1.Set_UTM(a);
    rect_vista.esquina2.Set_UTM(b);
    rect_vista.valido = true;
    vista_valida = true;
  }
  // From here each field is read only from the version that brought it in, in file order. A
  // version 3 file, for example, ends with the maps, and the later fields keep the values Clear
  // gave them.
  if (version >= 2 && !l.Lista(rutas)) return danyado();
  if (version >= 3) {
    int32_t n = 0;
    if (!l.Cuenta(n)) return danyado();
    for (int32_t k = 0; k < n; ++k) {
      DString const nombre_mapa = l.Siguiente();
      if (nombre_mapa.IsEmpty()) continue;
      auto* mapa = new TFitxPerfil;
      mapa->nombre = nombre_mapa;
      mapas.Insert(mapa);
    }
  }
  if (version >= 4) {
    texto_a = l.Siguiente();
    texto_b = l.Siguiente();
  }
  // These versions held a single waypoint file on one line without a count; from version 7 a
  // counted list stands in the same place.
  if (version >= 4 && version <= 6) {
    DString const baliza = l.Siguiente();
    if (!baliza.IsEmpty()) balizas.Insert(new TStringNomFitx(baliza));
  }
  if (version >= 7 && !l.Lista(balizas)) return danyado();
  // Steps over the line that Write keeps empty; its content is dropped, but without this the next
  // count would be read from the wrong line.
  if (version >= 5) l.Siguiente();
  if (version >= 6) {
    int32_t n = 0;
    if (!l.Cuenta(n)) return danyado();
    for (int32_t k = 0; k < n; ++k) {
      DString const otro = l.Siguiente();
      if (!otro.IsEmpty()) otros.Insert(new TStringNomFitx(otro));
    }
  }
  if (version >= 8) texto_c = l.Siguiente();
  if (version >= 9) {
    modo_3d = Entero(l.Siguiente());
    if (modo_3d != 0) {
      valor_camara1 = static_cast<float>(Datof(l.Siguiente().c_str(), false));
      valor_camara2 = static_cast<float>(Datof(l.Siguiente().c_str(), false));
      TPuntoUTM u_ojo, u_objetivo;
      // The points and their altitudes are all read before any check, as with the view's corners.
      bool const ojo_ok = l.Punto_UTM(u_ojo);
      float const alt_ojo = static_cast<float>(Datof(l.Siguiente().c_str(), false));
      bool const objetivo_ok = l.Punto_UTM(u_objetivo);
      float const alt_objetivo = static_cast<float>(Datof(l.Siguiente().c_str(), false));
      TPuntoCoord p_ojo, p_objetivo;
      if (ojo_ok && objetivo_ok) {
        p_ojo.Set_UTM(u_ojo);
        p_objetivo.Set_UTM(u_objetivo);
      }
      // Eye and target are taken together or not at all. If either is missing, the 3D mode goes
      // back to 0 and the rest of the profile still loads.
      if (p_ojo.Rellenado() && p_objetivo.Rellenado()) {
        ojo = p_ojo;
        ojo.altitud = alt_ojo;
        objetivo = p_objetivo;
        objetivo.altitud = alt_objetivo;
      } else {
        modo_3d = 0;
      }
    }
  }
  Resolve_Names();
  return true;
}

// ---- Names ----

void TSessionProfile::Purge_Missing() {
  // Walked from the end, so that deleting an entry does not move those still to be visited.
  for (int32_t i = mapas.Base() + mapas.Count() - 1; i >= mapas.Base(); --i) {
    if (!mapas.Exists(i)) continue;
    DString const& nombre = mapas[i].nombre;
    if (Es_Web(nombre)) continue;
    if (nombre.IsEmpty() || !TStringNomFitx(nombre).Verifica_Existencia_Archivo()) mapas.Delete_At(i);
  }
  // These four lists have no exception for network names, unlike the maps. The names in otros are
  // not checked here, so they are saved even when their files are gone.
  for (VectorP<TStringNomFitx>* lista : {&tracks, &balizas, &relieves, &rutas}) {
    for (int32_t i = lista->Base() + lista->Count() - 1; i >= lista->Base(); --i) {
      if (!lista->Exists(i)) continue;
      TStringNomFitx const& nombre = (*lista)[i];
      if (nombre.IsEmpty() || !nombre.Verifica_Existencia_Archivo()) lista->Delete_At(i);
    }
  }
}

void TSessionProfile::Resolve_Names() {
  auto resuelve = [&](TStringNomFitx& nombre) {
    // Decoded first, as a name that starts with the macro may turn out to be absolute and then
    // needs nothing more.
    nombre.DescodificaNomFitx();
    if (nombre.IsEmpty() || nombre.Path_Absoluto() || fichero.IsEmpty()) return;
    TStringNomFitx junto(nombre);
    junto.Set_Path_del_Fitx(fichero);
    // The joined name is taken only if the file is really there: for a profile /a/trip.prf, the
    // name t.trk becomes /a/t.trk when that file exists and otherwise stays t.trk.
    if (junto.Path_Absoluto() && junto.Verifica_Existencia_Archivo()) nombre = junto;
  };
  for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
    if (!mapas.Exists(i)) continue;
    TStringNomFitx nombre(mapas[i].nombre);
    resuelve(nombre);
    mapas[i].nombre = nombre;
  }
  for (VectorP<TStringNomFitx>* lista : {&tracks, &balizas, &relieves, &rutas}) Cada_Nombre(*lista, resuelve);
}

// Encodes the names in place, whereas Escritor works on copies. It undoes only the decoding: a
// relative name that Resolve_Names made absolute does not become relative again.
void TSessionProfile::Encode_Names() {
  for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
    if (!mapas.Exists(i)) continue;
    TStringNomFitx nombre(mapas[i].nombre);
    nombre.CodificaNomFitx();
    mapas[i].nombre = nombre;
  }
  for (VectorP<TStringNomFitx>* lista : {&tracks, &balizas, &relieves, &rutas}) {
    Cada_Nombre(*lista, [](TStringNomFitx& nombre) { nombre.CodificaNomFitx(); });
  }
}

void TSessionProfile::Clear() {
  fichero.Vacia();
  mapas.Clear(true);
  tracks.Clear(true);
  balizas.Clear(true);
  relieves.Clear(true);
  rutas.Clear(true);
  otros.Clear(true);
  rect_vista.Clear();
  // Reset together with the rectangle, since Write stores a view only when both this flag and the
  // rectangle are valid.
  vista_valida = false;
  ojo = TPuntoCoord();
  objetivo = TPuntoCoord();
  modo_3d = 0;
  valor_camara1 = 0.0f;
  valor_camara2 = 0.0f;
  texto_a.Vacia();
  texto_b.Vacia();
  texto_c.Vacia();
}
