// The map description text (".imp" files, the text inside own raster files and plug-in calibrations),
// its older line format, its writer and the readers the map element chooses by extension.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/dstring_numeros.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/xml_document.h"
#include "engine/elements/balizas.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/version_programa.h"
#include "engine/geo/datum.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// Turns map description text into the fields of a TMapa and writes those fields back as text.
// Lee_Fichero_Mapa chooses a reader by extension or plug-in. Signed .imp files, the extra data of
// raster files and plug-in calibrations all end in Read_Map_Text, a line parser driven by
// sections, while an .imp without the signature goes to the positional reader of the older format.
// Submaps and layers start further reads from inside a read, so a process-wide list of names
// bounds the nesting. A false result stops a read, while `limpio` reports a projection or datum
// that was not understood. GravateComo wraps Write_Map_Text in a safe save and restores name and
// flags on failure.
constexpr char kPrimeraLinea[] = "QuorvGPS MAP File";
constexpr double kPi = 3.14159265358979323846;
// Map files that name other map files ("File=", hypermap layers, a hypermap folder) nest at most this
// deep; a file named again while it is being read is refused at once.
constexpr int32_t kMaxAnidamiento = 8;
// The older format's point list holds at most this many points.
constexpr int32_t kMaxPuntosAntiguo = 1000;

// ---- Nesting of map files being read (UI thread only, like the map element) ----

Vector<TStringNomFitx>& Leyendo() {
  // One list for the whole process, built at first use. It works as a stack: the outermost file
  // comes first and the file being read now comes last.
  static Vector<TStringNomFitx> lista(8, 8);
  return lista;
}

// Registers a file for the time it is being read; `valido` is false (with the text) when the file is
// already being read or the nesting is too deep.
class TGuardaAnidamiento {
 public:
  // On success `error` stays untouched. If a.imp holds "File=a.imp", the outer read has already
  // put a.imp in the list, so the inner guard finds it and refuses.
  TGuardaAnidamiento(TStringNomFitx const& nombre, DString& error) {
    Vector<TStringNomFitx>& lista = Leyendo();
    for (int32_t i = 0; i < lista.Count(); ++i) {
      if (lista.Exists(i) && lista[i] == nombre) {
        error = "Map file names itself while it is being read: ";
        error += nombre;
        return;
      }
    }
    // Tested before the insertion, so the list never grows past eight names: the eighth file still
    // enters, the ninth is refused.
    if (lista.Count() >= kMaxAnidamiento) {
      error = "Map files nested too deep (more than 8 levels): ";
      error += nombre;
      return;
    }
    lista.Insert(new TStringNomFitx(nombre));
    valido = true;
  }
  // Guards are local objects and die in reverse order of creation, so the last entry is the one
  // this guard added. A refused guard added nothing and must leave its parent's entry in place.
  ~TGuardaAnidamiento() {
    if (!valido) return;
    Vector<TStringNomFitx>& lista = Leyendo();
    lista.Delete_At(lista.Count() - 1);
  }
  // A copy would remove a second entry when it is destroyed, so copying is ruled out.
  TGuardaAnidamiento(TGuardaAnidamiento const&) = delete;
  TGuardaAnidamiento& operator=(TGuardaAnidamiento const&) = delete;

  bool valido = false;
};

// ---- Layer creators of hypermaps ----

TElementoGPS* Crea_Mapa(TMapa& hipermapa) { return new TMapa(&hipermapa); }
// Like its siblings, it hands back an element that has not been read yet. The caller owns it until
// it is stored among the hypermap's layers.
TElementoGPS* Crea_Balizas(TMapa& hipermapa) { return new TBalizas(&hipermapa); }
TElementoGPS* Crea_Relieve(TMapa& hipermapa) { return new TRelieve(&hipermapa); }
TElementoGPS* Crea_Track(TMapa& hipermapa) { return new TVolGPS(&hipermapa); }

struct TCreadorCapa {
  int32_t tipo;
  TCreadorCapaHipermapa creador;
};

// Not constant: Set_Hyper_Layer_Creator replaces the creators in place, and a change holds for the
// hypermaps read afterwards.
TCreadorCapa g_creadores[] = {
    {TipoObj_Track, Crea_Track},
    {TipoObj_Balizas, Crea_Balizas},
    {TipoObj_Relieve, Crea_Relieve},
    {TipoObj_Mapa, Crea_Mapa},
};

// Gives the address of the table's own slot, so the same search serves to call a creator and to
// replace it. The result is null for a type with no row.
TCreadorCapaHipermapa* Casilla_Creador(int32_t tipo) {
  for (TCreadorCapa& c : g_creadores) {
    if (c.tipo == tipo) return &c.creador;
  }
  return nullptr;
}

// ---- Numbers of the text ----

// Pixels and coordinates of a map text beyond this (pixels, degrees, projected metres or feet) are no
// calibration of any image.
constexpr double kMaxNumeroCalibracion = 2e9;

// The whole word is a decimal number (blanks around it allowed, exponent form included) within the
// bound of a calibration; read in the C locale whatever the process locale.
bool Numero(DString const& palabra, double& valor) {
  double v = 0.0;
  // The comparison is written negated so that a NaN is refused too: fabs(NaN) <= 2e9 is false.
  // `valor` changes only on success.
  if (!Datof_Completo(palabra.c_str(), false, v) || !(std::fabs(v) <= kMaxNumeroCalibracion)) return false;
  valor = v;
  return true;
}

// A decimal value of a key: exponent form included when the text is a number alone, else read as
// leniently as before ("12.5 km" is 12.5).
double Valor_Decimal(DString const& valor) {
  // Unlike Numero, this has no failure result and applies no bound, so a caller that needs a range
  // has to test it.
  double v = 0.0;
  return Datof_Completo(valor.c_str(), false, v) ? v : valor.atof(false);
}

void Palabras(DString const& texto, Vector<DString>& palabras) {
  // Emptied first, so a vector that already holds words can be passed. Blanks are trimmed word by
  // word: "10 , 20" gives "10" and "20".
  palabras.Clear(true);
  texto.Separa_En_Palabras(",", palabras, -1, true);
  for (int32_t i = 0; i < palabras.Count(); ++i) {
    if (palabras.Exists(i)) palabras[i].Saca_EspaciosTabs_AntesDespues();
  }
}

// Two numbers separated by a comma.
bool Dos_Numeros(DString const& valor, double& x, double& y) {
  // Words after the second are ignored. `x` may already be set when the second word fails, so the
  // callers use the pair only when the result is true.
  Vector<DString> palabras(0, 4);
  Palabras(valor, palabras);
  return palabras.Count() >= 2 && palabras.Exists(0) && palabras.Exists(1) && Numero(palabras[0], x) &&
         Numero(palabras[1], y);
}

// A name of the file is taken from the folder of the map file when it is relative.
DString Nombre_Relativo_A(DString const& valor, TStringNomFitx const& mapa) {
  TStringNomFitx fitx(valor.c_str());
  // An empty name stays empty instead of becoming the map's folder, because Read_Map_Text later
  // tests Image_File and Vector_File for emptiness.
  if (!fitx.IsEmpty()) fitx.Set_Path_del_Fitx(mapa);
  return DString(fitx.c_str());
}

// Compares only the length of the prefix, so "<BitmapData" also matches a tag that carries
// attributes before its closing bracket.
bool Empieza(DString const& texto, char const* prefijo) {
  return texto.strncmp(prefijo, static_cast<int>(std::strlen(prefijo))) == 0;
}

// The zone text of a UTM point ("31T").
DString Texto_Zona(TPuntoUTM const& utm) {
  DString texto;
  // The zone is a small integer type; without the cast it could be appended as a character instead
  // of digits. A band of 0 means there is no letter, and only the number is written.
  texto << static_cast<int>(utm.zona);
  if (utm.banda != 0) texto << utm.banda;
  return texto;
}

// The datum text of an unknown name, for every reader of this file.
DString Datum_Desconocido(DString const& nombre) { return Texto_Datum_Desconocido(nombre.c_str()); }

// Lines of the writer, each ending in CR LF; the first failed write is remembered.
class TEscritor {
 public:
  // Keeps a reference only, so the file has to outlive the writer.
  explicit TEscritor(TFicheroZKV& f) : f_(f) {}
  void Linea(char const* texto) {
    // After a failure the remaining lines do nothing, which lets Write_Map_Text emit everything
    // and look at `ok` once at the end.
    if (!ok) return;
    ok = f_.GuardaBytes(texto, static_cast<int>(std::strlen(texto))) && f_.GuardaBytes("\r\n", 2);
  }
  void Linea(DString const& texto) { Linea(texto.c_str()); }
  void Clave(char const* clave, DString const& valor) {
    DString linea(clave);
    linea += '=';
    linea += valor;
    Linea(linea);
  }
  // Takes 64 bits so that the unsigned 32-bit value of "Type" is written as a positive number even
  // with its top bit set.
  void Entero(char const* clave, int64_t valor) {
    DString texto;
    texto << static_cast<long long>(valor);
    Clave(clave, texto);
  }
  void Decimal(char const* clave, double valor, int decimales) { Clave(clave, Decimales(valor, decimales)); }
  // Static, so that lines holding several numbers can be put together piece by piece. The number
  // of decimals is fixed: 12.5 with 4 decimals gives "12.5000".
  static DString Decimales(double valor, int decimales) {
    DString texto;
    texto.Dsprintf("%.*f", decimales, valor);
    return texto;
  }

  bool ok = true;

 private:
  TFicheroZKV& f_;
};

}  // namespace

// Returns the creator that was in force, so a caller can put it back later. A type without a row
// in the table returns null and changes nothing.
TCreadorCapaHipermapa Set_Hyper_Layer_Creator(int32_t tipo, TCreadorCapaHipermapa creador) {
  TCreadorCapaHipermapa* casilla = Casilla_Creador(tipo);
  if (casilla == nullptr) return nullptr;
  TCreadorCapaHipermapa const anterior = *casilla;
  // A null creator does not leave the slot empty: it brings back the built-in creator of that
  // type.
  if (creador != nullptr) {
    *casilla = creador;
  } else if (tipo == TipoObj_Mapa) {
    *casilla = Crea_Mapa;
  } else if (tipo == TipoObj_Balizas) {
    *casilla = Crea_Balizas;
  } else if (tipo == TipoObj_Relieve) {
    *casilla = Crea_Relieve;
  } else if (tipo == TipoObj_Track) {
    *casilla = Crea_Track;
  }
  return anterior;
}

// ---- Dispatch of the map files of their own ----

bool TMapa::Lee_Fichero_Mapa(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool& elegido) {
  // Tells the caller how to read a false result. With `elegido` false the file is of no kind
  // handled here and `error` is untouched; with `elegido` true the read was attempted and failed.
  elegido = true;
  bool const imp = nombre.es_extension("IMP");
  // Plug-ins are asked before the other extensions are acted on, so one that can read the file
  // also wins over the built-in .hmap, .rmap, .rtmap and .map readers. An .imp never reaches them.
  bool const plugin = !imp && TListaMapasPlugIn::Global().Can_Read_Calibration(nombre);
  bool const hmap = nombre.es_extension("HMAP");
  bool const rmap = nombre.es_extension("RMAP") || nombre.es_extension("RTMAP");
  if (!imp && !plugin && !hmap && !rmap && !nombre.es_extension("MAP")) {
    elegido = false;
    return false;
  }
  // Lives until the method returns, so it covers every read started from inside this one.
  TGuardaAnidamiento guarda(nombre, error);
  if (!guarda.valido) return false;
  if (imp) return Read_IMP_File(nombre, error);
  if (plugin) {
    bool limpio = true;
    if (!Read_Plugin_Calibration(nombre, error, limpio)) return false;
    // A calibration with an unreadable projection or datum is refused, and the general text takes
    // the place of the detailed one.
    if (!limpio) {
      error = TIdiomaDefGPS::Texto('K', 76);
      return false;
    }
    return true;
  }
  // The earlier tests have ruled out everything else, so what is neither .hmap nor .rmap/.rtmap
  // here is a .map file.
  if (!hmap && !rmap) return Read_Ozi_Map(nombre, error);
  if (hmap) {
    TStringNomFitx principal;
    // The .hmap name is used as a folder, and the description to read is mainfile.imp inside it.
    principal.Set_Path_y_Fitx(nombre.c_str(), "mainfile.imp");
    // Stands in when the caller passed no monitor, so this nested read always receives one.
    TMonitorProc propio;
    return Lee(principal, error, monitor != nullptr ? monitor : &propio);
  }
  TVisorQuorvGPSFormat visor;
  if (!visor.Open(nombre, error, 1, nullptr)) return false;
  DString texto;
  if (!visor.Read_Extra_Data(texto, error)) return false;
  // The text of an own raster file names no image of its own: the file is the image.
  Image_File = nombre;
  bool limpio = true;
  bool const leido = Read_Map_Text_Buffer(nombre, texto, error, limpio);
  // Set again because a "Bitmap" key in the embedded text would have replaced it. This happens
  // before the result is tested, so a failed read also leaves the raster as the image.
  Image_File = nombre;
  nom = nombre;
  if (!leido) return false;
  if (!limpio) {
    // Keeps the more precise message of the parser when there is one.
    if (error.IsEmpty()) error = TIdiomaDefGPS::Texto('K', 76);
    return false;
  }
  // A negative size means the text did not give it. If either side is missing, both are taken from
  // the raster, so width and height come from the same source.
  if (Bitmap_Width < 0 || Bitmap_Height < 0) {
    Bitmap_Width = visor.width;
    Bitmap_Height = visor.height;
  }
  return true;
}

// ---- Readers ----

bool TMapa::Read_IMP_File(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    Image_File.Empty();
    // The message names the file that did not open (the element still carries its previous name).
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "%s", "Cannot open file %s"), nombre.c_str());
    return false;
  }
  nom = nombre;
  // Skipped before the first line is read; otherwise its bytes would stand in front of the
  // signature and the comparison below would fail.
  f.Lee_BOM();
  DString linea;
  f.get_linea_CR(linea);
  f.TransformStrCodepage(linea);
  linea.Saca_EspaciosTabs_AntesDespues();
  // The first line decides the format. For the signed format the parser goes on from the second
  // line of the same open file.
  if (linea == kPrimeraLinea) {
    bool limpio = true;
    bool const leido = Read_Map_Text(nombre, f, error, limpio);
    f.Cierra();
    // Here a projection or datum that was not understood makes the whole read fail; `error`
    // already says which.
    return leido && limpio;
  }
  // The first line has been consumed, so it is handed over: in the older format it is the name of
  // the image.
  return Read_IMP_Antiguo(nombre, f, linea, error);
}

// Meaning depends on position, counting only lines that are not blank: image, two points of four
// integers, a skipped line, width, height, first zone, a skipped line, datum, projection, second
// zone, format. Format 1 or more adds a count and its points, format 2 also the bits per pixel.
// The file may end once the datum is read, and what follows then takes the defaults set further
// down; an earlier end is an error.
bool TMapa::Read_IMP_Antiguo(TStringNomFitx const& nombre, TFicheroZKV& f, DString const& primera, DString& error) {
  if (primera.IsEmpty()) {
    error = "Map does not specify a image file name.";
    return false;
  }
  Image_File = Nombre_Relativo_A(primera, nombre);
  // The next line with something on it; false once the file has ended.
  DString linea;
  // At the end of the file it leaves `linea` empty, so no caller can mistake the previous line for
  // a new one.
  auto siguiente = [&f, &linea]() {
    for (;;) {
      if (!f.get_linea_CR(linea)) {
        linea.Empty();
        return false;
      }
      f.TransformStrCodepage(linea);
      linea.Saca_EspaciosTabs_AntesDespues();
      if (!linea.IsEmpty()) return true;
    }
  };
  // Leaves `valor` untouched when the file has ended.
  auto entero = [&siguiente, &linea](int32_t& valor) {
    if (!siguiente()) return false;
    valor = linea.atoi();
    return true;
  };
  // Pixel x, pixel y, easting and northing, one integer a line.
  auto punto = [&entero](TPuntoUnion& p, TPuntoUTM& utm) {
    // The four numbers go into locals first, so a file cut in the middle of a point leaves both
    // outputs as they were.
    int32_t px = 0, py = 0, este = 0, norte = 0;
    if (!entero(px) || !entero(py) || !entero(este) || !entero(norte)) return false;
    p.pixel_x = px;
    p.pixel_y = py;
    utm.x = este;
    utm.y = norte;
    // Only a starting value: the zone comes on a later line and is applied with Set_Zone.
    utm.banda = 'T';
    return true;
  };
  auto cortado = [&error]() {
    error = "Error reading calibration point IMP2";
    return false;
  };
  Calibration.Clear(true);
  // The two fixed points come before the format number, so they are stored first and replaced if a
  // point list follows.
  Calibration.Insert(new TPuntoUnion);
  Calibration.Insert(new TPuntoUnion);
  TPuntoUTM utm[2];
  if (!punto(Calibration[0], utm[0]) || !punto(Calibration[1], utm[1])) return cortado();
  // This line is read only to move past it; its content is not used.
  siguiente();
  int32_t datum = -1;
  bool proyeccion_leida = false;
  bool zona_1 = false;
  bool lista = false;
  // Each inner step depends on the previous line having been present, so the nesting mirrors how
  // far the file goes.
  if (siguiente()) {
    Bitmap_Width = linea.atoi();
    int32_t alto = 0;
    if (entero(alto)) Bitmap_Height = alto;
    if (siguiente()) utm[0].Set_Zone(linea.c_str());
    siguiente();
    if (siguiente()) {
      // Only stored here. It is an index into the datum table and is checked against its size once
      // the file is closed.
      datum = linea.atoi();
      if (siguiente()) {
        DString error_proyeccion;
        if (!Projection.Read_IMP_Projection(linea.c_str(), error_proyeccion)) {
          error = error_proyeccion.IsEmpty() ? DString("Error reading projection") : error_proyeccion;
          return false;
        }
        proyeccion_leida = true;
        if (siguiente()) {
          utm[1].Set_Zone(linea.c_str());
          // Remembers that the second point has a zone of its own; otherwise it takes the first
          // point's zone below.
          zona_1 = true;
          int32_t formato = 0;
          if (entero(formato)) {
            if (formato > 2) {
              error = "m1 ";
              error += TIdiomaDefGPS::Texto('E', 49);
              return false;
            }
            // Formats 1 and 2 carry a full list that replaces the two fixed points; format 0 or
            // below keeps them.
            if (formato >= 1) {
              int32_t n = 0;
              // Each point takes five lines of at least two bytes.
              int64_t const quedan = f.FileSize64() - f.PosActual64();
              // Bounds the count before anything is allocated. With 95 bytes left, a count of 10
              // would need 100 and is refused. The bytes left are measured before the count line
              // is read, so the test is slightly generous.
              if (!entero(n) || n < 0 || n > kMaxPuntosAntiguo || static_cast<int64_t>(n) * 10 > quedan) {
                return cortado();
              }
              Calibration.Clear(true);
              for (int32_t i = 0; i < n; ++i) {
                auto* p = new TPuntoUnion;
                // Handed to the vector before it is filled, so a return in the middle of the list
                // leaves no point without an owner.
                Calibration.Insert(p);
                TPuntoUTM u;
                if (!punto(*p, u) || !siguiente()) return cortado();
                u.Set_Zone(linea.c_str());
                p->coord.Set_UTM(u);
              }
              // The listed points already have their coordinates, so the two fixed UTM points must
              // not be written over them below.
              lista = true;
            }
            int32_t bits = 0;
            if (formato >= 2 && entero(bits)) Bits_Per_Pixel = bits;
          }
        }
      }
    }
  }
  f.Cierra();
  // The file ended before the second zone, so both points are taken to lie in the same one.
  if (!zona_1) {
    utm[1].zona = utm[0].zona;
    utm[1].banda = utm[0].banda;
  }
  // Catches a list that announced 0 or 1 points: at least two are required.
  if (Calibration.Count() < 2) return cortado();
  // Done only now because the zones come later in the file than the eastings and northings they
  // belong to.
  if (!lista) {
    Calibration[0].coord.Set_UTM(utm[0]);
    Calibration[1].coord.Set_UTM(utm[1]);
  }
  if (!proyeccion_leida) Projection.Create(0);
  TPuntoCoordE const& primero = Calibration[0].coord;
  if (Projection.Id() == 0 && primero.Tipo() == TPuntoCoordE::kTipoUTM) {
    // Packs the zone number in the low byte and the band letter in the high byte: 31 and 'T'
    // (0x54) give 0x541F. The casts through uint8_t keep a negative value from spreading into the
    // other byte.
    Projection.Set_Zone(static_cast<uint16_t>(static_cast<uint8_t>(primero.zona) |
                                              static_cast<uint16_t>(static_cast<uint8_t>(primero.banda)) << 8));
  }
  // -1 is the starting value, so it normally means the file ended before the datum line. Other
  // indexes outside the table are added to the message below.
  if (datum == -1) {
    error = TIdiomaDefGPS::Texto('E', 56);
    return false;
  }
  if (datum < -1 || datum >= Datums_Engine().Count()) {
    error = TIdiomaDefGPS::Texto('E', 56);
    error << datum;
    return false;
  }
  // Assigned only after the range check, so the element never receives an index outside the table
  // from here.
  Datum = datum;
  return Post_Read_Check(error);
}

namespace {

// kNinguna holds before the first tag, after a closing tag and after an unknown one.
enum class TSeccion { kNinguna, kCabecera, kMapa, kCalibracion, kPoligonoBitmap, kPoligonoCoords };

// The value of a calibration line by the coordinate kind; false when it cannot be parsed.
bool Lee_Punto(DString const& valor, int32_t tipo, TPuntoUnion& p) {
  // Expects pixel x, pixel y, zone word and two coordinates; further words are ignored. All five
  // must be present, even for the kinds that make no use of the zone word.
  Vector<DString> w(0, 8);
  Palabras(valor, w);
  if (w.Count() < 5) return false;
  for (int32_t i = 0; i < 5; ++i) {
    if (!w.Exists(i)) return false;
  }
  double px = 0, py = 0, a = 0, b = 0;
  if (!Numero(w[0], px) || !Numero(w[1], py) || !Numero(w[3], a) || !Numero(w[4], b)) return false;
  p.pixel_x = px;
  p.pixel_y = py;
  if (tipo == 0) {
    TPuntoUTM utm;
    DString const& zona = w[2];
    // A zone given as a single digit has no letter and takes band T: "9" becomes 9T. "0" also
    // passes here, but the range test below refuses it.
    if (zona.strlen() == 1 && zona[0] >= '0' && zona[0] <= '9') {
      utm.zona = static_cast<int8_t>(zona[0] - '0');
      utm.banda = 'T';
    } else {
      utm.Set_Zone(zona.c_str());
    }
    if (utm.zona < 1 || utm.zona > 60) return false;
    utm.x = a;
    // A negative northing is measured south from the equator, so the southern false northing is
    // added: -1500 becomes kFalsoNorteSur - 1500.
    utm.y = b < 0 ? b + TPuntoUTM::kFalsoNorteSur : b;
    p.coord.Set_UTM(utm);
  } else if (tipo == -1) {
    // Kind -1 keeps the projected pair as the file gives it and leaves `coord` alone.
    p.fichero_x = a;
    p.fichero_y = b;
  } else {
    // Every other kind is read as degrees, longitude first and latitude second, the order the
    // writer uses.
    p.coord.Set_Grados(TPuntoGrados(a, b));
  }
  return true;
}

}  // namespace

// False means parsing stopped. True with `limpio` false means the text was read to its end but the
// projection or the datum was not understood. Both must be looked at before the map is used.
bool TMapa::Read_Map_Text(TStringNomFitx const& nombre, TFicheroZKV& f, DString& error, bool& limpio) {
  limpio = true;
  Main_Polygon_Bitmap.Clear(true);
  TSeccion seccion = TSeccion::kNinguna;
  int32_t tipo_coord = 0;
  int32_t datum = -1;
  int32_t n_puntos = 0;
  bool poligono_coords = false;
  // Polygon vertices are stored in this datum, whatever datum the file uses.
  int32_t const configurado = Datum_Configurado();
  DString linea, clave, valor;
  for (;;) {
    // Remembered before each line, because the XML blocks have to be read again from their opening
    // tag.
    int64_t const inicio = f.PosActual64();
    if (!f.get_linea_CR(linea)) break;
    f.TransformStrCodepage(linea);
    if (linea.IsEmpty()) continue;
    // The trimmed copy serves only to find tags and blank lines. Keys and values are cut from the
    // original line, so the blanks of a value survive.
    DString recortada(linea);
    recortada.Saca_EspaciosTabs_AntesDespues();
    if (recortada.IsEmpty()) continue;
    if (recortada[0] == '<') {
      // Any line that begins with '<' ends the current section, so "</Header>" needs no case of
      // its own and the keys of an unknown section are not taken for those of the previous one.
      seccion = TSeccion::kNinguna;
      if (recortada == "<Header>") {
        seccion = TSeccion::kCabecera;
      } else if (recortada == "<Map>") {
        seccion = TSeccion::kMapa;
      } else if (recortada == "<Calibration>") {
        seccion = TSeccion::kCalibracion;
      } else if (recortada == "<MainPolygonBitmap>") {
        seccion = TSeccion::kPoligonoBitmap;
      } else if (recortada == "<MainPolygonCoords>") {
        seccion = TSeccion::kPoligonoCoords;
      } else if (recortada == "<ContextMenu>") {
        error = "Err: <ContextMenu>";
        return false;
      } else if (recortada == "<Layers>") {
        Create_Vector_Map();
        TCapasPolilineasMain* estilos =
            Vector_Map != nullptr ? dynamic_cast<TCapasPolilineasMain*>(Vector_Map->Get_Layer_Styles(0)) : nullptr;
        if (estilos == nullptr) return false;
        // The style reader takes its lines from the same file, and this loop goes on from wherever
        // it stops.
        estilos->Read_Text(f, nombre.npath().c_str());
      } else if (Empieza(recortada, "<BitmapData") || Empieza(recortada, "<HiperMapLayers")) {
        bool const hipermapa = Empieza(recortada, "<HiperMapLayers");
        // The line read has already consumed the opening tag, which the XML reader needs, so the
        // file goes back to the start of that line.
        f.Posicionate64(inicio);
        TXMLDocument xml;
        auto item = std::make_unique<TItemXML>();
        if (!xml.Read_Element(f, *item, error)) {
          if (error.IsEmpty()) error = "Error reading XML element";
          return false;
        }
        if (!hipermapa) {
          if (*item != "BitmapData" || item->Num_Children() != 1 || !item->Has_Child(0)) {
            error = "Error reading XML element BitmapData: it must hold exactly one element";
            return false;
          }
          TItemXML* hijo = new TItemXML;
          // The child belongs to `item`, which is destroyed at the end of this block. Swapping
          // moves its content into an element that can outlive it.
          hijo->Swap(item->Child(0));
          delete Bitmap_Data;
          Bitmap_Data = hijo;
          Bitmap_Data_Text.Empty();
        } else if (*item != "HiperMapLayers") {
          error = "Error reading XML element HiperMapLayers: found ";
          error += item->nombre;
          return false;
        } else if (!Lee_Capas_Hipermapa(nombre, *item, error)) {
          return false;
        }
      }
      continue;
    }
    int const igual = linea.strchr('=');
    // Lines without '=' are passed over. That includes the signature line when the text comes from
    // a buffer and still carries it.
    if (igual < 0) continue;
    clave = linea.Mid(0, igual);
    clave.Saca_EspaciosTabs_AntesDespues();
    // Only the first '=' separates, so "Name=a=b" gives the key "Name" and the value "a=b".
    valor = linea.Mid(igual + 1, linea.strlen() - igual - 1);
    switch (seccion) {
      case TSeccion::kNinguna:
        if (clave == "File") {
          DString error_sub;
          TStringNomFitx const sub(Nombre_Relativo_A(valor, nombre).c_str());
          // The submap is read into this same element, not into a new one, and its failure ends
          // this read too.
          if (!Lee(sub, error_sub, nullptr)) {
            error = "Error reading submap: ";
            error += error_sub;
            return false;
          }
        }
        break;
      case TSeccion::kCabecera:
        if (clave == "Projection") {
          DString error_proyeccion;
          if (!Projection.Read_IMP_Projection(valor.c_str(), error_proyeccion)) {
            int const coma = valor.strchr(',');
            DString resto;
            // When the whole value is not a known projection, the part after the first comma is
            // tried as an ECW one. If that fails as well, reading goes on with `limpio` false.
            if (coma >= 0) resto = valor.Mid(coma + 1, valor.strlen() - coma - 1);
            if (coma < 0 || !Projection.Read_ECW_Projection(resto, error_proyeccion)) {
              limpio = false;
              error = error_proyeccion;
            }
          }
        } else if (clave == "Datum") {
          int32_t const d = Datums_Engine().Find_Datum(valor.c_str());
          if (d < 0) {
            // `datum` keeps its earlier value, and the rest of the text is still read.
            error = Datum_Desconocido(valor);
            limpio = false;
          } else {
            datum = d;
          }
        } else if (clave == "ProjectionToView") {
          if (Projection_To_View == nullptr) Projection_To_View = new TProyeccion;
          DString error_proyeccion;
          if (!Projection_To_View->Read_IMP_Projection(valor.c_str(), error_proyeccion)) {
            // Unlike "Projection", a failure here ends the read. The object is removed first, so
            // the pointer is either null or a projection that was read whole.
            delete Projection_To_View;
            Projection_To_View = nullptr;
            error = error_proyeccion.IsEmpty() ? DString("Error reading ProjectionToView") : error_proyeccion;
            return false;
          }
        } else if (clave == "Coordinates") {
          // Calibration lines are interpreted with this value as they arrive, so it has to come
          // before them. Without the key the kind is 0, UTM.
          tipo_coord = valor.atoi();
        } else if (clave == "MaxZoomLevel") {
          Max_Zoom = static_cast<float>(Valor_Decimal(valor));
        } else if (clave == "MinZoomLevel") {
          Min_Zoom = static_cast<float>(Valor_Decimal(valor));
        } else if (clave == "ReqVersion") {
          // The small addition absorbs binary rounding: 6.89 becomes 689.01 and is floored to 689,
          // where a product a hair under 689 would give 688. A value that is not finite is
          // ignored.
          double const v = (Valor_Decimal(valor) + 0.0001) * 100.0;
          if (std::isfinite(v) && std::floor(v) > static_cast<double>(Version_Number())) {
            error = "m2 ";
            error += TIdiomaDefGPS::Texto('E', 49);
            return false;
          }
        } else if (clave == "Type") {
          // Read with 64 bits because flags using the top bit do not fit in a signed 32-bit
          // integer.
          Kind = static_cast<uint32_t>(valor.atoi64());
        } else if (clave == "Name") {
          Display_Name = valor;
        } else if (clave == "Description") {
          Description = valor;
        }
        break;
      case TSeccion::kMapa:
        if (clave == "Bitmap") {
          Image_File = Nombre_Relativo_A(valor, nombre);
        } else if (clave == "BitmapWidth") {
          // The clip test of the pixel polygon uses the width and height, so both have to come
          // before that section.
          Bitmap_Width = valor.atoi();
        } else if (clave == "BitmapHeight") {
          Bitmap_Height = valor.atoi();
        } else if (clave == "BitsPerPixel") {
          Bits_Per_Pixel = valor.atoi();
        } else if (clave == "MemoryUse") {
          Memory_Use = valor.atoi();
        } else if (clave == "Remote") {
          Remote = valor.atoi() != 0 ? 1 : 0;
        } else if (clave == "VectorMap") {
          Vector_File = Nombre_Relativo_A(valor, nombre);
        } else if (clave == "TransparentColor") {
          Transparent_Colour = valor.atoi();
        } else if (clave == "TolTransparentColor") {
          Transparent_Tolerance = static_cast<uint8_t>(valor.atoi());
        } else if (clave == "ReloadTime") {
          Reload_Time = valor.atoi();
        } else if (clave == "Orientation") {
          // The file holds degrees and the field radians: 90 becomes about 1.5708.
          Orientation = static_cast<float>(Valor_Decimal(valor) * kPi / 180.0);
        } else if (clave == "Type") {
          // The writer puts the kind in this section; files that carry it in the header read too.
          Kind = static_cast<uint32_t>(valor.atoi64());
        } else if (clave == "OrientationRange") {
          // The file holds the full range in degrees and the field half of it in radians: 60
          // becomes 30 degrees, about 0.5236. The writer doubles it again.
          Orientation_Half_Range = static_cast<float>(static_cast<float>(Valor_Decimal(valor) * 0.5) * kPi / 180.0);
        }
        break;
      case TSeccion::kCalibracion:
        if (clave == "Offset") {
          double x = 0, y = 0;
          // An offset that cannot be read is ignored and the previous one stays.
          if (Dos_Numeros(valor, x, y)) Calibration_Offset = vector2D(x, y);
        } else if (!clave.IsEmpty() && clave[0] == 'P') {
          // Points are matched by the order of their lines; the digits after 'P' are not looked
          // at. Existing points are overwritten before new ones are added.
          if (n_puntos >= Calibration.Count()) Calibration.Insert(new TPuntoUnion);
          TPuntoUnion& p = Calibration[n_puntos];
          if (!Lee_Punto(valor, tipo_coord, p)) {
            error = "Error reading calibration point IMP2";
            return false;
          }
          ++n_puntos;
        }
        break;
      case TSeccion::kPoligonoBitmap:
        if (!clave.IsEmpty() && clave[0] == 'M') {
          double x = 0, y = 0;
          // A vertex that cannot be read is skipped, whereas a bad calibration point ends the
          // read.
          if (!Dos_Numeros(valor, x, y)) break;
          Main_Polygon_Bitmap.Insert(new vector2D(x, y));
          // The polygon clips when a vertex has a coordinate more than one pixel inside the
          // borders. For a 1000 x 800 image (0,0) and (1000,800) do not count, but (500,0) does,
          // since 500 lies between 1 and 999.
          if ((x > 1 && x < Bitmap_Width - 1) || (y > 1 && y < Bitmap_Height - 1)) Polygon_Is_Clip = 1;
        }
        break;
      case TSeccion::kPoligonoCoords:
        if (!clave.IsEmpty() && clave[0] == 'M') {
          double lon = 0, lat = 0;
          if (!Dos_Numeros(valor, lon, lat)) break;
          TPuntoCoordE e;
          e.Set_Grados(TPuntoGrados(lon, lat));
          // Uses the datum as known at this line, so the header has to come before the polygon.
          // With no datum read, the vertex is taken as already being in the configured one.
          if (datum >= 0 && datum != configurado) e.Change_Datum(datum, configurado);
          TPuntoCoord c;
          if (!e.Get_Coord(c)) break;
          // The old polygon is dropped only when the first usable vertex arrives, so a text
          // without any keeps the polygon the element had.
          if (!poligono_coords) {
            Main_Polygon.Vacia();
            Main_Polygon.puntos.Clear(true);
          }
          poligono_coords = true;
          Main_Polygon.puntos.Insert(new TPuntoCoord(c), Main_Polygon.puntos.Count());
        }
        break;
    }
  }
  // A map needs at least one source: an image, a vector file or hypermap layers.
  if (Image_File.IsEmpty() && Vector_File.IsEmpty() && Hyper_Layers == nullptr) {
    error = "Map does not specify a image file name.";
    return false;
  }
  Datum = datum;
  Projected_Calibration = tipo_coord == -1 ? 1 : 0;
  // The check is skipped when the projection or datum was not understood; the caller learns of it
  // through `limpio`.
  if (limpio) {
    DString error_check;
    if (!Post_Read_Check(error_check)) {
      // For a vector map without an image a failed check is not fatal: the method still returns
      // true, with this text left in `error`.
      if (!Vector_File.IsEmpty() && Image_File.IsEmpty()) {
        error = "Map does not specify a image file name.";
      } else {
        error = error_check;
        return false;
      }
    }
  }
  if (poligono_coords) {
    Main_Polygon.tipo = TPolilineaCoords::kLineaCerrada;
    // The extent and the calibration are brought up to date before the pixel polygon is derived
    // from the geographic one. That replaces the pixel vertices, so the clip flag is worked out
    // afresh from the new ones.
    Main_Polygon.Update_Extent();
    Fit_Calibration();
    Bitmap_From_Polygon();
    Polygon_Is_Clip = 0;
    for (int32_t i = 0; i < Main_Polygon_Bitmap.Count(); ++i) {
      if (!Main_Polygon_Bitmap.Exists(i)) continue;
      vector2D const& p = Main_Polygon_Bitmap[i];
      if ((p.x > 1 && p.x < Bitmap_Width - 1) || (p.y > 1 && p.y < Bitmap_Height - 1)) Polygon_Is_Clip = 1;
    }
  }
  return true;
}

bool TMapa::Lee_Capas_Hipermapa(TStringNomFitx const& nombre, TItemXML& raiz, DString& error) {
  for (int32_t i = 0; i < raiz.Num_Children(); ++i) {
    if (!raiz.Has_Child(i)) continue;
    TItemXML& capa = raiz.Child(i);
    if (capa != "HLayer" || capa.Num_Children() == 0) continue;
    // The zoom and visibility items apply to the last map layer read in the same HLayer, so they
    // take effect only after its "File". It starts null for each HLayer, which keeps them from
    // reaching a layer of the previous one.
    TMapa* ultimo = nullptr;
    for (int32_t k = 0; k < capa.Num_Children(); ++k) {
      if (!capa.Has_Child(k)) continue;
      TItemXML const& item = capa.Child(k);
      if (item == "File") {
        TStringNomFitx const fitx(Nombre_Relativo_A(item.valor, nombre).c_str());
        int32_t const tipo = Element_Type_From_Extension(fitx);
        TCreadorCapaHipermapa* casilla = Casilla_Creador(tipo);
        TElementoGPS* elemento = casilla != nullptr && *casilla != nullptr ? (*casilla)(*this) : nullptr;
        TMapa* mapa = nullptr;
        // These two types go into the list of submaps, which holds TMapa. A replaced creator may
        // return something else; that element has no owner yet, so it is deleted here and the
        // layer is refused.
        if (elemento != nullptr && (tipo == TipoObj_Mapa || tipo == TipoObj_Relieve)) {
          mapa = dynamic_cast<TMapa*>(elemento);
          if (mapa == nullptr) {
            delete elemento;
            elemento = nullptr;
          }
        }
        if (elemento == nullptr) {
          error = "Hipermap layer cannot be created: ";
          error += nom;
          error += " unknown file type: ";
          error += fitx;
          return false;
        }
        // Owns the layer while it is being read, so a failed read destroys it. Layers of earlier
        // items stay in the hypermap.
        std::unique_ptr<TElementoGPS> propio(elemento);
        if (!elemento->Lee(fitx, error, nullptr)) {
          if (error.IsEmpty()) error = fitx;
          return false;
        }
        elemento->flags |= TElementoGPS::kFlagSoloLectura;
        // Created only when a first layer has been read, so a block without layers leaves it null
        // and Read_Map_Text can still tell that the map has no source.
        if (Hyper_Layers == nullptr) Hyper_Layers = new THyperMapLayers;
        propio.release();
        if (mapa != nullptr) {
          Hyper_Layers->sub_mapas.Insert(mapa);
          ultimo = mapa;
        } else {
          Hyper_Layers->capas.Insert(elemento);
        }
      } else if (item == "MaxZoomLevel") {
        if (ultimo != nullptr) ultimo->Max_Zoom = static_cast<float>(Valor_Decimal(item.valor));
      } else if (item == "MinZoomLevel") {
        if (ultimo != nullptr) ultimo->Min_Zoom = static_cast<float>(Valor_Decimal(item.valor));
      } else if (item == "visible") {
        // Only the lowest bit counts: 1 and 3 show the layer, 0 and 2 hide it.
        if (ultimo != nullptr) ultimo->Modifica_Visible((item.valor.atoi() & 1) != 0);
      }
    }
  }
  return true;
}

bool TMapa::Read_Map_Text_Buffer(TStringNomFitx const& nombre, DString const& texto, DString& error, bool& limpio) {
  // Presents the text in memory as a file so that the one parser serves both. `texto` has to stay
  // alive and unchanged while `f` is in use.
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, texto.c_str(), texto.strlen());
  if (!Read_Map_Text(nombre, f, error, limpio)) return false;
  // The element takes the name only after a successful read; a caller that wants it on failure too
  // sets it itself.
  nom = nombre;
  return true;
}

bool TMapa::Read_Plugin_Calibration(TStringNomFitx const& nombre, DString& error, bool& limpio) {
  limpio = true;
  DString texto;
  texto.pchar(2010);
  texto.Empty();
  // The plug-in only supplies text in the same format; its meaning is worked out by the common
  // parser.
  if (!TListaMapasPlugIn::Global().Read_Calibration(nombre.c_str(), texto, error)) return false;
  return Read_Map_Text_Buffer(nombre, texto, error, limpio);
}

// ---- Writer ----

namespace {

// A file name made relative to the map file's folder when it lies inside it.
DString Relativo_A_Mapa(DString const& fichero, TStringNomFitx const& mapa) {
  TStringNomFitx nombre(fichero.c_str());
  TStringNomFitx const carpeta = mapa.npath();
  // Undoes Nombre_Relativo_A for files under the map's folder. A map name without a folder leaves
  // the file name as it is.
  if (!carpeta.IsEmpty()) nombre.Resta_Path(carpeta.c_str());
  return DString(nombre.c_str());
}

}  // namespace

// File names are written relative to the folder of `nom`, so `nom` must already be the target name
// when this is called.
bool TMapa::Write_Map_Text(TFicheroZKV& f, int32_t) {
  TEscritor w(f);
  w.Linea(kPrimeraLinea);
  w.Linea("<Header>");
  w.Linea("Version=2");
  w.Linea("VerQuorvGPS=6.8.9.w");
  DString definicion;
  // The projection of a loaded vector map goes before the element's own.
  TProyeccion const* vectorial = Vector_Map != nullptr ? Vector_Map->Get_Projection() : nullptr;
  (vectorial != nullptr ? *vectorial : Projection).Write_Definition(definicion);
  w.Clave("Projection", definicion);
  if (Projection_To_View != nullptr) {
    definicion.Empty();
    Projection_To_View->Write_Definition(definicion);
    w.Clave("ProjectionToView", definicion);
  }
  // The first point decides the kind for all of them, and each point is converted to it when
  // written. Kind -1 is chosen only for a projected calibration whose first point is neither kind
  // 0 nor 1.
  int32_t tipo = Calibration.Count() > 0 && Calibration.Exists(0) ? Calibration[0].coord.Tipo() : 0;
  if (Projected_Calibration == 1 && tipo != 0 && tipo != 1) tipo = -1;
  w.Entero("Coordinates", tipo);
  DString nombre_datum;
  Datums_Engine().Datum_Name(nombre_datum, Datum);
  w.Clave("Datum", nombre_datum);
  // Negative limits stand for none. If either one is set both are written, so the other may appear
  // in the file as a negative number.
  if (Max_Zoom > -0.5f || Min_Zoom > -0.5f) {
    w.Decimal("MaxZoomLevel", Max_Zoom, 3);
    w.Decimal("MinZoomLevel", Min_Zoom, 3);
  }
  if (!Display_Name.IsEmpty()) w.Clave("Name", Display_Name);
  if (!Description.IsEmpty()) w.Clave("Description", Description);
  w.Linea("</Header>");
  // With submaps only the header is written.
  bool const sub_mapas = Hyper_Layers != nullptr && Hyper_Layers->sub_mapas.Count() > 0;
  if (!sub_mapas) {
    w.Linea("<Map>");
    if (!Image_File.IsEmpty()) {
      w.Clave("Bitmap", Relativo_A_Mapa(Image_File, nom));
      w.Entero("BitsPerPixel", Bits_Per_Pixel);
    }
    if (!Vector_File.IsEmpty()) {
      w.Clave("VectorMap", Relativo_A_Mapa(Vector_File, nom));
      float escala = 0.0f;
      if (Vector_Map != nullptr && Vector_Map->Has_Own_Scale(escala)) w.Decimal("ScaleMpix", escala, 6);
      char const* iconos = Vector_Map != nullptr ? Vector_Map->GetPathIcons() : nullptr;
      if (iconos != nullptr && iconos[0] != 0) w.Clave("PoiImages", DString(TStringNomFitx(iconos).nom_fitx_ext()));
    }
    w.Entero("BitmapWidth", Bitmap_Width);
    w.Entero("BitmapHeight", Bitmap_Height);
    if (Transparent_Colour != -1) {
      w.Entero("TransparentColor", Transparent_Colour);
      w.Entero("TolTransparentColor", Transparent_Tolerance);
    }
    // The fraction is cut off: 30.9 is written as 30.
    if (Reload_Time > 1.0) w.Entero("ReloadTime", static_cast<int64_t>(Reload_Time));
    // What the file said and the reader takes stays in the file.
    if (Orientation != -1.0f) w.Decimal("Orientation", Orientation * 180.0 / kPi, 8);
    // -1 marks a range that was not set. Otherwise the half range in radians goes back to the full
    // one in degrees: 0.5236 gives about 60.
    if (Orientation_Half_Range != -1.0f) w.Decimal("OrientationRange", Orientation_Half_Range * 2.0 * 180.0 / kPi, 8);
    if (Remote != 0) w.Entero("Remote", 1);
    if (Memory_Use != -1) w.Entero("MemoryUse", Memory_Use);
    // The flags are refreshed just before they are written, the base class first, so that "Type"
    // describes the element as it is now.
    TChartBase::Update_Kind_Flags();
    Update_Kind_Flags();
    w.Entero("Type", Kind);
    w.Linea("</Map>");
    if (!Image_File.IsEmpty() || !Vector_File.IsEmpty()) {
      w.Linea("<Calibration>");
      for (int32_t i = 0; i < Calibration.Count(); ++i) {
        if (!Calibration.Exists(i)) continue;
        TPuntoUnion const& p = Calibration[i];
        DString linea("P");
        linea << static_cast<int>(i);
        linea += '=';
        linea += TEscritor::Decimales(p.pixel_x, 4);
        linea += ',';
        linea += TEscritor::Decimales(p.pixel_y, 4);
        linea += ',';
        if (tipo == -1) {
          // The "A" fills the place of the zone word: Lee_Punto needs five words and does not look
          // at the third for this kind or for degrees.
          linea << "A," << TEscritor::Decimales(p.fichero_x, 8) << "," << TEscritor::Decimales(p.fichero_y, 8);
        } else if (tipo == 0) {
          TPuntoUTM utm;
          if (!p.coord.Get_UTM(utm, Datum)) utm = TPuntoUTM();
          linea << Texto_Zona(utm) << "," << TEscritor::Decimales(utm.x, 3) << "," << TEscritor::Decimales(utm.y, 3);
        } else {
          TPuntoGrados g(0.0, 0.0);
          p.coord.Get_Grados(g, Datum);
          linea << "A," << TEscritor::Decimales(g.lon, 8) << "," << TEscritor::Decimales(g.lat, 8);
        }
        w.Linea(linea);
      }
      // An offset this small counts as zero and is left out.
      if (std::fabs(Calibration_Offset.x) > 1e-6 || std::fabs(Calibration_Offset.y) > 1e-6) {
        DString offset = TEscritor::Decimales(Calibration_Offset.x, 8);
        offset << "," << TEscritor::Decimales(Calibration_Offset.y, 8);
        w.Clave("Offset", offset);
      }
      w.Linea("</Calibration>");
    }
    // The pixel polygon is preferred. The geographic one is written when there are no pixel
    // vertices or the map has a vector file.
    if (Main_Polygon_Bitmap.Count() > 0 && Vector_File.IsEmpty()) {
      w.Linea("<MainPolygonBitmap>");
      for (int32_t i = 0; i < Main_Polygon_Bitmap.Count(); ++i) {
        if (!Main_Polygon_Bitmap.Exists(i)) continue;
        DString linea("M");
        linea << static_cast<int>(i) << "=" << TEscritor::Decimales(Main_Polygon_Bitmap[i].x, 4) << ","
              << TEscritor::Decimales(Main_Polygon_Bitmap[i].y, 4);
        w.Linea(linea);
      }
      w.Linea("</MainPolygonBitmap>");
    } else if (Main_Polygon.puntos.Count() > 0) {
      w.Linea("<MainPolygonCoords>");
      int32_t const configurado = Datum_Configurado();
      for (int32_t i = 0; i < Main_Polygon.puntos.Count(); ++i) {
        if (!Main_Polygon.puntos.Exists(i)) continue;
        TPuntoCoordE e(Main_Polygon.puntos[i]);
        // Does the reverse of the reader: vertices are held in the configured datum and written in
        // the datum named in the header.
        if (Datum >= 0 && Datum != configurado) e.Change_Datum(configurado, Datum);
        TPuntoGrados g(0.0, 0.0);
        e.Get_Grados(g, Datum);
        DString linea("M");
        linea << static_cast<int>(i) << "=" << TEscritor::Decimales(g.lon, 7) << "," << TEscritor::Decimales(g.lat, 7);
        w.Linea(linea);
      }
      w.Linea("</MainPolygonCoords>");
    }
  }
  // Covers every line above, since the writer keeps the first failure. TeGuarde is called only
  // when all of them were written.
  if (!w.ok) return false;
  TeGuarde();
  return true;
}

bool TMapa::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc*, char const*) {
  // Returns without touching `error`, so the caller gets no text in this case.
  if (Vector_Map != nullptr) return false;
  if (!nombre.es_extension("IMP")) {
    error = TIdiomaDefGPS::Texto('K', 50);
    return false;
  }
  // The text holds neither a hypermap's layers nor an inline image: such a file would lose them.
  if (Hyper_Layers != nullptr) {
    error = "A hypermap cannot be saved as a map file: its layers would be lost.";
    return false;
  }
  if (Bitmap_Data != nullptr || !Bitmap_Data_Text.IsEmpty()) {
    error = "A map with an image described in its file cannot be saved as a map file.";
    return false;
  }
  // Brings the calibration up to date before the file is opened, so the text describes the current
  // state.
  Fit_Calibration();
  Update_Whole_World();
  auto fallo = [&error, &nombre]() {
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 51, "%s", "Cannot create file %s"), nombre.c_str());
    return false;
  };
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE | FZKV_HANDLE)) return fallo();
  // The writer needs the new name in `nom`, and the previous name and flags are kept because the
  // save can still fail after the text has been written.
  TStringNomFitx const anterior = nom;
  uint32_t const flags_antes = flags;
  nom = nombre;
  bool escrito = false;
  try {
    escrito = Write_Map_Text(f, 0);
  } catch (TErrorTexto const&) {
    escrito = false;
  }
  if (!escrito) {
    f.Abandona();
    nom = anterior;
    flags = flags_antes;
    return fallo();
  }
  DString cierre;
  // The first close ends the writing, the second puts the safe save in place.
  if (!f.Cierra(&cierre) || !f.Cierra(&cierre)) {
    // The text was written, so Write_Map_Text has already called TeGuarde; the earlier name and
    // flags are restored because the file did not reach its place.
    nom = anterior;
    flags = flags_antes;
    // Called for its message, which replaces `error`; the reason given by the close has to be
    // appended afterwards or it would be lost.
    fallo();
    if (!cierre.IsEmpty()) error << ": " << cierre;
    return false;
  }
  return true;
}
