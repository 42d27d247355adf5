// What the viewer reads of a moving object to show it: the heading to draw, the camera answer, the
// vehicle state string kept per named vehicle, the names, menu and property page, the data fields and
// the painting of the icon with its label and auxiliary lines.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/color_ig.h"
#include "engine/base/vectores.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campos.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/rect_coord.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "platform/message_beep.h"
#include "engine/elements/baliza.h"
#include "engine/geo/sun_position.h"
#include "engine/gl3d/scene3d.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Configuration section with one entry per named vehicle; the key comes from State_Key and the
// value from State_String.
constexpr char kSeccionVehiculos[] = "Vehicles";

// "%" and two upper-case hexadecimal digits for every byte of `especiales`, CR and LF.
void Escapa(DString& salida, char const* texto, char const* especiales) {
  static char const kHex[] = "0123456789ABCDEF";
  for (char const* p = texto; *p != '\0'; ++p) {
    // Unsigned, because a byte from 0x80 up would be negative in a signed char and would index
    // kHex out of range.
    unsigned char const c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n' || std::strchr(especiales, c) != nullptr) {
      salida += '%';
      salida += kHex[c >> 4];
      salida += kHex[c & 15];
    } else {
      salida += static_cast<char>(c);
    }
  }
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only the escapes the writer makes are decoded; any other "%" stays as it is.
DString Desescapa(char const* texto) {
  DString salida;
  for (char const* p = texto; *p != '\0'; ++p) {
    // Near the end of the text the lookahead stays within the string: Hex answers -1 for the
    // terminator, and the test then stops before it reads the next character.
    if (*p == '%' && Hex(p[1]) >= 0 && Hex(p[2]) >= 0) {
      // "%2A" gives 2 × 16 + 10 = 42, the asterisk, and is decoded. "%41" gives "A", which the
      // writer does not escape, so its three characters are copied unchanged.
      char const c = static_cast<char>(Hex(p[1]) * 16 + Hex(p[2]));
      if (c == '*' || c == '%' || c == '\r' || c == '\n') {
        salida += c;
        // Two here and one from the loop step over the whole three-character escape.
        p += 2;
        continue;
      }
    }
    salida += *p;
  }
  return salida;
}

// A file name without any folder part: no separator, drive colon or "..".
bool Nombre_Simple(char const* t) {
  return *t != '\0' && std::strpbrk(t, "\\/:") == nullptr && std::strstr(t, "..") == nullptr;
}

// The part after the last separator.
char const* Sin_Carpeta(char const* t) {
  char const* r = t;
  for (char const* p = t; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') r = p + 1;
  }
  return r;
}

// Appends one item of the state string: number 904 with "Van*1" becomes "X904=Van%2A1*". The
// asterisk ends the item, hence its escape inside values. An equals sign needs none, since the
// reader splits at the first one, the one right after the number.
void Item(DString& texto, int numero, char const* valor) {
  texto += "X";
  texto << numero;
  texto += "=";
  Escapa(texto, valor, "*%");
  texto += "*";
}

// Set at the first rejected item, so a stream of fixes that repeats the same item writes a single
// log line per run of the program.
std::atomic<bool> g_item_rechazado{false};

// A colour as the state string writes it: a 32-bit word, signed or not. Anything wider has no colour
// (and would not convert).
bool Color_Valido(double v) { return v >= -2147483648.0 && v <= 4294967295.0; }

}  // namespace

float TDatosMovilMovingMap::Display_Heading() {
  // The settings are fetched before the object is locked. Rumbo_Mostrado takes no lock of its own
  // and relies on its caller to hold one; Campo calls it directly for that reason.
  auto const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  return Rumbo_Mostrado(*ajustes);
}

float TDatosMovilMovingMap::Rumbo_Mostrado(TAjustesMovil const& a) {
  TAjustesMovil const* ajustes = &a;
  // A sensor heading below -0.1 stands for none, and the heading of movement is used instead.
  float r = rumbo_sensor >= -0.1f ? rumbo_sensor : rumbo;
  if (ajustes->OnRoadMagnet_Bearing != 0 && ajustes->OffRoadOnRoadMode == 1) {
    float b = -1.0f;
    // The route wins while the object is nearer to it than the configured distance; otherwise the
    // matched street is used if it has a position. If neither applies, b stays at -1 and the
    // heading is left as it was.
    if (ruta != nullptr && distancia_desde_ruta < static_cast<float>(ajustes->OnRoadMagnet_RouteDist)) {
      b = rumbo_ruta;
    } else if (posicion_calle.Rellenado()) {
      b = rumbo_calle;
    }
    // Example in radians: with heading 3.0 and road 0.1 the two differ by 2.9, more than a quarter
    // turn, so the road is read the other way round, 0.1 + π = 3.24, and that is returned.
    if (b >= 0.0f) {
      // A road has two directions: the one nearer the heading.
      if (std::fabs(Angle_Difference(b, r)) > kPi / 2.0f) b = std::fmod(b + kPi, 2.0f * kPi);
      r = b;
    }
  }
  return r;
}

// Gives the viewer the point, heading and speed to follow. Without an active object and a valid
// fix it returns false before it writes to any output. The locks are taken in separate short
// blocks, so the object is not held by this method while Current_Position and Display_Heading do
// their work.
bool TDatosMovilMovingMap::GetCoordsView(int32_t /*punto*/, TPuntoCoord& posicion, float& rumbo_vista, bool& rota,
                                         float& velocidad_vista, int32_t& /*tipo_camara*/, int32_t modo,
                                         float& /*escala*/) {
  {
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    if (!activo || !ultimo_fix.Position_Valid) return false;
  }
  {
    // Cleared under the view's own section, after the object's lock has been released, so this
    // method does not hold both at once.
    TCriticalSectionLock lock(&seccion_vista_, true);
    hay_posicion_vista = false;
  }
  // The terrain lifts the point only in the 3D view with terrain (kind 3).
  Current_Position(posicion, 3, false, modo == 3);
  // Heights below zero are raised to zero, real ones below sea level included.
  if (posicion.altitud < 0.0f) posicion.altitud = 0.0f;
  rumbo_vista = Display_Heading();
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  rota = parado;
  double cinco = 0.0;
  {
    // The history has its own lock, taken inside the object's; count and speed are read under the
    // same hold, so the last index still fits the points.
    TThreadBlockElem bloqueo_historia(historia.get(), BlockElem_Lectura);
    cinco = historia->Horizontal_Speed(historia->puntos.Count() - 1, 2);
  }
  // The lower of the momentary speed and the one worked out from the history: 20 and 12 give 12. A
  // single high reading therefore does not reach the camera.
  velocidad_vista = std::min(velocidad, static_cast<float>(cinco));
  return true;
}

void TDatosMovilMovingMap::SetViewedPos(TPuntoCoord const& posicion) { Set_Viewed_Position(posicion); }

// ---- State string ----

DString TDatosMovilMovingMap::State_Key(char const* n) {
  DString clave;
  Escapa(clave, n, "=[];%");
  return clave;
}

// Writes the vehicle as a leading "A" with its name, then items of the form Xnumber=value, each
// piece ended by an asterisk. Empty texts are left out, so after a reload they do not overwrite
// anything. The item numbers are the field numbers that Campo and Modifica_Campo_Global2 use, and
// Apply_State_Item must know each of them.
void TDatosMovilMovingMap::State_String(DString& texto) {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  texto = "A";
  Escapa(texto, nombre.c_str(), "*%");
  texto += "*";
  if (!nombre_mostrado.IsEmpty()) Item(texto, 904, nombre_mostrado.c_str());
  if (!texto_905.IsEmpty()) Item(texto, 905, texto_905.c_str());
  // The object is locked before its track, the order that Apply_State_Item, Modifica_Campo_Global2
  // and Campo keep as well. A method that took them the other way round could deadlock with these.
  TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
  if (track != nullptr) {
    char numero[24];
    std::snprintf(numero, sizeof numero, "%d", static_cast<int>(track->color.color));
    Item(texto, 906, numero);
  }
  if (!texto_907.IsEmpty()) Item(texto, 907, texto_907.c_str());
  // A name that is only a folder has no file to keep.
  if (*Sin_Carpeta(fichero_icono.c_str()) != '\0') Item(texto, 903, Sin_Carpeta(fichero_icono.c_str()));
  if (track != nullptr) {
    if (*Sin_Carpeta(track->nom.c_str()) != '\0') Item(texto, 170, Sin_Carpeta(track->nom.c_str()));
    Item(texto, 908, track->visible_listas ? "1" : "0");
  }
  // Unlike the icon and the track file, the picture keeps its folder. Load_State accepts that,
  // while an item arriving with a fix is dropped if it has one.
  if (!fichero_foto.IsEmpty()) Item(texto, 87, fichero_foto.c_str());
  if (!texto_611.IsEmpty()) Item(texto, 611, texto_611.c_str());
  if (!texto_612.IsEmpty()) Item(texto, 612, texto_612.c_str());
}

// Applies one item of the state string to the object. `desde_fix` tells an item received with a
// fix from one read out of the local configuration, and only the former has its file names
// checked. Malformed items and unknown numbers are ignored without an error, so a string with
// extra items still loads. The setters are bypassed: nothing is saved from here, and fields 905
// and 907 are set for named vehicles too.
void TDatosMovilMovingMap::Apply_State_Item(char const* item, bool desde_fix) {
  // Also skips the leading piece with the vehicle's name, which starts with "A".
  if (item == nullptr || (item[0] != 'X' && item[0] != 'x')) return;
  char const* igual = std::strchr(item, '=');
  if (igual == nullptr) return;
  char* fin = nullptr;
  long const numero = std::strtol(item + 1, &fin, 10);
  // The digits must run right up to the equals sign: "X904=" is accepted and "X904a=" is not.
  if (fin != igual) return;
  DString const valor = Desescapa(igual + 1);
  bool const fichero = numero == 87 || numero == 170 || numero == 903;
  // These three numbers hold file names. Nombre_Simple refuses an empty text too, so an item that
  // comes with a fix can replace such a name but not blank it.
  if (fichero && desde_fix && !Nombre_Simple(valor.c_str())) {
    // exchange returns the previous value, so of several threads arriving together exactly one
    // logs.
    if (!g_item_rechazado.exchange(true)) {
      DString texto("State item with a folder dropped: X");
      texto << static_cast<int>(numero);
      RegistraComun(texto.c_str(), true);
    }
    return;
  }
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  switch (numero) {
    case 904:
      nombre_mostrado = valor;
      // The shown name is mirrored in the track's comments, as the edit of field 904 does.
      if (track != nullptr) {
        TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
        track->comentarios = valor;
      }
      break;
    case 905:
      texto_905 = valor;
      break;
    case 907:
      texto_907 = valor;
      break;
    case 611:
      texto_611 = valor;
      break;
    case 612:
      texto_612 = valor;
      break;
    case 903:
      fichero_icono = valor;
      break;
    case 906:
    case 908: {
      char* f = nullptr;
      double const v = std::strtod(valor.c_str(), &f);
      // The whole value must be one finite number: empty text, trailing characters and infinities
      // leave the track as it was.
      if (f == valor.c_str() || *f != '\0' || !std::isfinite(v) || track == nullptr) break;
      if (numero == 906 && !Color_Valido(v)) break;
      TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
      if (numero == 906) {
        // The step through 64 bits matters for colours above the signed range, where a direct
        // conversion from double to int is undefined. 4294967295 becomes -1, which has the same 32
        // bits.
        track->color = TColorIG(static_cast<int>(static_cast<int64_t>(v)));
      } else {
        track->visible_listas = v > 0.5;
      }
      break;
    }
    case 87:
      // The picture itself is loaded by the property edit of the field.
      fichero_foto = valor;
      break;
    case 170:
      if (track != nullptr) {
        TValCampo v;
        v.SetString(valor.c_str());
        // Required by the call; a refusal by the track is not reported further.
        DString error;
        TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
        track->Modifica_Campo_Global2(170, v, error);
      }
      break;
    default:
      break;
  }
}

// Stores the state of a named vehicle; an unnamed object has no key and is skipped. The object is
// locked only while the key is made and again inside State_String, so this method holds no lock
// during the write to the configuration.
void TDatosMovilMovingMap::Save_State() {
  DString clave;
  DString texto;
  {
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    if (nombre.IsEmpty()) return;
    clave = State_Key(nombre.c_str());
  }
  State_String(texto);
  TConfig::Global().WritePrivateProfileString2(kSeccionVehiculos, clave.c_str(), texto.c_str());
}

// Reads back what Save_State wrote. If there is no entry, the object keeps its present values.
// Each item takes the object's write lock on its own, so a reader may see the state partly
// applied.
void TDatosMovilMovingMap::Load_State() {
  DString clave;
  {
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    if (nombre.IsEmpty()) return;
    clave = State_Key(nombre.c_str());
  }
  DString texto;
  if (!TConfig::Global().GetPrivateProfileString2(texto, kSeccionVehiculos, clave.c_str())) return;
  Vector<DString> items(8, 8);
  // The pieces can be cut at every asterisk because those inside names and values were escaped;
  // Apply_State_Item undoes the escape after the cut.
  texto.Separa_En_Palabras("*", items, -1, false, -1);
  for (int32_t i = 0; i < items.Count(); ++i) {
    if (items.Exists(i)) Apply_State_Item(items[i].c_str(), false);
  }
}

// ---- Names and icons (UI thread: they read typed settings) ----

void TDatosMovilMovingMap::Nom__Elemento(DString& texto) {
  if (!nombre.IsEmpty()) {
    texto = nombre_mostrado.IsEmpty() ? nombre : nombre_mostrado;
    return;
  }
  if (Has_Fleet()) {
    texto = "DaDIZ: ";
    texto += TConfig::Global().GPRS_Sending_Nick.c_str();
    return;
  }
  texto = "GPS";
}

// Differs from Nom__Elemento for unnamed objects: the prefix depends on the source kind and not on
// the fleet, and the nick follows only if there is one. A replay with nick "Ana" would read
// "Sim:Ana".
DString TDatosMovilMovingMap::Display_Name() {
  if (!nombre.IsEmpty()) return nombre_mostrado.IsEmpty() ? nombre : nombre_mostrado;
  DString texto(tipo_fuente == 3 ? "Sim" : "DaDIZ");
  char const* nick = TConfig::Global().GPRS_Sending_Nick.c_str();
  if (nick != nullptr && *nick != '\0') {
    texto += ":";
    texto += nick;
  }
  return texto;
}

TElementoGPS* TDatosMovilMovingMap::Get_Played_Track() { return nullptr; }

// Hands out a file name only: the null picture and index -1 leave the loading to the caller.
TDibIGyMask* TDatosMovilMovingMap::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = -1;
  fitx_icono = Icon_Bitmap_Name().c_str();
  return nullptr;
}

DString TDatosMovilMovingMap::Icon_Bitmap_Name() {
  // The object's own icon file counts only when it has a name. Unnamed objects take theirs from
  // the configuration, which is where the edit of field 903 also puts it for them.
  if (!nombre.IsEmpty() && !fichero_icono.IsEmpty()) return fichero_icono;
  TConfig& c = TConfig::Global();
  DString icono = tipo_fuente == 3 ? DString(c.Nom_Bitmap_MovingMapAnim.c_str()) : DString(c.Nom_Bitmap_MovingMap2.c_str());
  if (icono.IsEmpty()) icono = "arrow.bmp";
  return icono;
}

DString TDatosMovilMovingMap::Icon_3D_File() {
  TConfig& c = TConfig::Global();
  char const* f = tipo_fuente == 3 ? c.Nom_3DIcon_MovingMap_Anim.c_str() : c.Nom_3DIcon_MovingMap.c_str();
  TStringNomFitx nombre_fichero;
  // With no model configured the result is the data folder alone, not an empty string.
  // Pinta_Icono_3D therefore tests the setting itself first.
  nombre_fichero.Set_Path_y_Fitx(c.Get_Data_Folder().c_str(), f != nullptr ? f : "");
  return DString(nombre_fichero.c_str());
}

namespace {

// Pixels of the selection circle.
constexpr float kRadioSeleccion = 15.0f;

}  // namespace

void TDatosMovilMovingMap::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC /*tiempo*/,
                                          TParamsSubTDib* /*params*/) {
  // Draws the selection circle and nothing else; the icon is the work of Pinta.
  if ((modo & TBaliza::kResaltadoSeleccion) == 0 || !activo || !tiene_datos) return;
  TPuntoCoord p;
  Current_Position(p, 3, true, false);
  TPointIG pixel;
  if (!p.Rellenado() || !dc.CoordToPixel(p, pixel)) return;
  dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
  dc.Circle(pixel, kRadioSeleccion);
}

namespace {

// Seconds after which a named vehicle's icon is stale.
constexpr double kSegundosCaducado = 600.0;
constexpr char kIconoDefecto[] = "arrow.bmp";

// Pixels from which the turn circle is left out.
constexpr double kRadioGiroMaximoPx = 1000.0;

// Guards the set of names below.
std::mutex g_seccion_extras;
// The missing pictures already logged.
std::set<std::string> g_extras_registrados;

// A picture of "symbols\internal"; a missing one is logged once per name.
TDibIGyMask* Bmp_Extra(char const* nombre) {
  TDibIGyMask* b = TCacheBMP::Global().Load_Symbol_File("internal", nombre);
  if (b != nullptr) return b;
  bool nuevo = false;
  {
    std::lock_guard<std::mutex> lock(g_seccion_extras);
    // insert reports whether the name was new, so test and registration are one step under the
    // mutex; the log is written after it is released.
    nuevo = g_extras_registrados.insert(nombre).second;
  }
  if (nuevo) {
    DString texto("Pinta_BMP_Extra file not found: ");
    texto += nombre;
    RegistraComun(texto.c_str(), true);
  }
  return nullptr;
}

// A name with a folder is loaded from that file. A bare name is looked up among the symbols of
// "movingmap.zip", with "bmp" added if it has no extension: "car" is searched as "car.bmp". The
// result may be null, and Pinta copes with that.
TDibIGyMask* Carga_Icono(DString const& nombre) {
  TCacheBMP& cache = TCacheBMP::Global();
  TStringNomFitx fitx(nombre.c_str());
  if (!fitx.npath().IsEmpty()) return cache.Load_DIB_File(fitx, false);
  if (*fitx.extension() == '\0') fitx.Cambia_Ext("bmp");
  return cache.Load_Symbol_File("movingmap.zip", fitx.c_str());
}

}  // namespace

// Empties the record of logged names, so a picture that is still missing is logged once more.
void TDatosMovilMovingMap::Olvida_Extras() {
  std::lock_guard<std::mutex> lock(g_seccion_extras);
  g_extras_registrados.clear();
}

bool TDatosMovilMovingMap::Icon_Stale() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  if (!ultimo_fix.Position_Valid || !ultimo_fix.Time_Valid || ultimo_fix.Time.Is_Null()) return true;
  // Age makes only named vehicles stale: after 601 s without a fix a named one is marked and an
  // unnamed one is not. A missing position or time marks both.
  return !nombre.IsEmpty() && Fix_Age() > kSegundosCaducado;
}

// Paints the object from back to front: its waypoint, the icon as model, picture or cross, the
// auxiliary lines, then the label. What the reader thread changes is copied under the lock first,
// so no lock is held here during the drawing. An object that is inactive, hidden or off the screen
// paints nothing. No exception leaves the method; it ends in the log and a beep.
void TDatosMovilMovingMap::Pinta(IDCcoord& dc, bool /*actual*/, bool /*varios*/) {
  int progreso = 0;
  // Made once and owned until the object goes, so the pointer taken under the lock stays good.
  TBaliza* casa_pintada = nullptr;
  // Speed, the two accelerations and the turn radius, copied under the lock: the reader thread
  // changes them.
  std::array<float, 4> movimiento{};
  TPuntoCoord ancla;
  try {
    {
      TThreadBlockElem bloqueo(this, BlockElem_Lectura);
      if (!activo || !tiene_datos || (flags & kFlagVisible) == 0) return;
      tiempo_pintado = ultimo_fix.Time;
      casa_pintada = casa;
      // Pinta_Auxiliares reads these by position: 0 speed, 1 acceleration ahead, 2 acceleration
      // sideways, 3 the turn radius, whose sign gives the side. Keep the order in step with it.
      movimiento = {velocidad, aceleracion_longitudinal, aceleracion_lateral, vario};
      ancla = ancla_elastica;
    }
    progreso = 1;
    float const rumbo = Display_Heading();
    TPuntoCoord p;
    Current_Position(p, 3, true, dc.OpenGL_3D());
    TPointIG pixel;
    if (!p.Rellenado() || !dc.CoordToPixel(p, pixel) || !dc.Punto_Visible(pixel, 0.0f)) return;
    progreso = 2;
    if (casa_pintada != nullptr) casa_pintada->Paint_Waypoint(dc, dc.reduced_drawing == 0, false, 0, true);
    bool const caducado = Icon_Stale();
    DString const nombre_icono = Icon_Bitmap_Name();
    // Loaded again only when the name changes. The flag is set even if neither the icon nor the
    // default could be loaded, so a missing file is not searched for at every repaint; the cross
    // is drawn instead.
    if (!icono_cargado || !(nombre_icono == nombre_icono_cargado)) {
      bitmap_icono = Carga_Icono(nombre_icono);
      if (bitmap_icono == nullptr) bitmap_icono = Carga_Icono(DString(kIconoDefecto));
      nombre_icono_cargado = nombre_icono;
      icono_cargado = true;
    }
    progreso = 3;
    // Size used to place the label when there is no picture to measure, for the model and the
    // cross alike.
    int tamanyo = 25;
    if (dc.OpenGL_3D() && Pinta_Icono_3D(dc, p, rumbo)) {
      // The model stands for the icon.
    } else if (bitmap_icono == nullptr || bitmap_icono->Width() <= 0) {
      // A wide dark or red cross with a narrower white one on top gives an outline that shows on
      // any map colour. Red marks a stale object.
      dc.SetPen(caducado ? TColoresIG::F_LtRed() : TColoresIG::F_Black(), 7, 0);
      dc.Cruz(pixel, 25);
      dc.SetPen(TColoresIG::F_White(), 3, 0);
      dc.Cruz(pixel, 20);
    } else {
      float escala = static_cast<float>(TConfig::Global().Cursor_Size);
      // The setting's default 0 would draw no icon at all.
      if (!(escala > 0.0f) || !std::isfinite(escala)) escala = 1.0f;
      float giro = 0.0f;
      // The second flag clear marks a symbol that must keep its orientation; loaded symbols have it set.
      if (bitmap_icono->flag2 != 0) {
        auto* vista = dynamic_cast<IDC_QuorvGPS*>(&dc);
        // The heading is counted from north, the picture from the top of the screen, so the turn
        // of the view is taken off. On a view turned by 1.57 rad an object heading 1.57 rad points
        // straight up.
        giro = rumbo - (vista != nullptr ? vista->GetRotation() : 0.0f);
      }
      dc.StretchDIBits_Girado(pixel, bitmap_icono->Dib, giro, escala, nullptr);
      tamanyo = static_cast<int>(std::max(bitmap_icono->Width(), bitmap_icono->Height()) * escala);
      if (caducado) {
        // Laid over the icon at the same point, neither turned nor scaled.
        if (TDibIGyMask* error = Bmp_Extra("error.png")) dc.StretchDIBits_Girado(pixel, error->Dib, 0.0f, 1.0f, nullptr);
      }
    }
    progreso = 4;
    if (dc.mode == 0) Pinta_Auxiliares(dc, pixel, rumbo, movimiento, ancla);
    progreso = 5;
    DString const etiqueta = Display_Name();
    if (dc.reduced_drawing == 0 && !etiqueta.IsEmpty()) {
      // A box 400 pixels wide, centred under the icon. For a 32-pixel icon at scale 1 it begins 38
      // + 2 = 40 pixels below the object's point. DT_NOCLIP lets a longer label run past the
      // edges.
      TRectIG rect(pixel.x - 200, pixel.y + static_cast<int>(1.2f * tamanyo) + 2, pixel.x + 200,
                   pixel.y + static_cast<int>(1.2f * tamanyo) + 40);
      if (nombre.IsEmpty()) {
        dc.SetFontStock(2);
      } else {
        // The scale counts as at least 1, so a display scale under 1 cannot produce a font of
        // height zero.
        dc.SetFont("Arial", 14 * std::max(1, static_cast<int>(dc.display_scale)), 0, 0, 0, 0, false, false, 0.0f);
      }
      dc.SetTextColor(TColoresIG::F_Black());
      dc.SetBkColor(nombre.IsEmpty() ? TColoresIG::F_White() : TColoresIG::F_Yellow());
      dc.SetBkMode(2);  // opaque
      dc.DrawTextW(etiqueta.c_str(), -1, rect, DT_CENTER | DT_SINGLELINE | DT_NOCLIP, 0);
      if (!nombre.IsEmpty() && !nombre2.IsEmpty()) {
        // The second name goes under the first, lowered by the measured height of the label plus 4
        // pixels.
        rect.top += dc.GetTextExtent(etiqueta.c_str(), -1, 0).cy + 4;
        dc.DrawTextW(nombre2.c_str(), -1, rect, DT_CENTER | DT_SINGLELINE | DT_NOCLIP, 0);
      }
    }
  } catch (std::exception const&) {
    RegistraComun("TDatosMovilMovingMap::Pinta c1", true);
    plat::MessageBeep(0);
  } catch (...) {
    char texto[80];
    // `progreso` holds the last stage reached, which shows in the log which part of the drawing
    // failed: 2, for example, is the waypoint or the loading of the icon.
    std::snprintf(texto, sizeof texto, "catch(...) en  TDatosMovilMovingMap::Pinta %d", progreso);
    RegistraComun(texto, true);
    plat::MessageBeep(0);
  }
}

// Draws the rings, the heading line with its parallels, the turn circle, the speed and
// acceleration vectors and the elastic line, each under its own setting. All lengths come from the
// view's scale in pixels per metre, save those that are fixed in pixels.
void TDatosMovilMovingMap::Pinta_Auxiliares(IDCcoord& dc, TPointIG const& pixel, float rumbo,
                                            std::array<float, 4> const& movimiento, TPuntoCoord const& ancla) {
  TConfig& c = TConfig::Global();
  TColorIG const color = c.Vision_Nocturna != 0 ? TColoresIG::F_White() : c.Color_Lineas_Aux_MovingMap.AsTColorIG();
  int const grosor = std::max(1, static_cast<int>(c.Grosor_Lineas_Aux_MovingMap));
  double const px_m = dc.GetScale();
  // Written as a negation so that a scale that is not a number is refused along with zero and
  // negative ones.
  if (!(px_m > 0.0) || !std::isfinite(px_m)) return;
  auto const giro = dynamic_cast<IDC_QuorvGPS*>(&dc);
  double const a = rumbo - (giro != nullptr ? giro->GetRotation() : 0.0f);
  vector2D const centro(pixel.x, pixel.y);
  // Unit vector ahead on the screen, where y grows downwards: an angle of 0 gives (0, -1),
  // straight up. `lado` is then (1, 0), the object's right-hand side.
  vector2D const proa(std::sin(a), -std::cos(a));
  vector2D const lado(-proa.y, proa.x);
  dc.SetPen(color, grosor, 0);
  float const radio_fijo = c.Radio_Anillo_Fijo2;
  bool fijo_cubierto = false;
  if (static_cast<int>(c.Usar_Anillo_Variable2) != 0) {
    float const paso = c.Radio_Anillo_Variable2;
    // The limit of 100 bounds the work of each repaint whatever number is configured.
    int const n = std::clamp(static_cast<int>(c.Numero_Anillos_Variable2), 0, 100);
    for (int k = 1; k <= n && paso > 0.0f; ++k) {
      // A variable ring within one metre of the fixed one stands in for it: with steps of 100 m
      // and a fixed radius of 300 m the third ring covers it, and the circle is not drawn twice.
      if (std::fabs(k * paso - radio_fijo) < 1.0f) fijo_cubierto = true;
      dc.Circle(pixel, static_cast<float>(k * paso * px_m));
    }
  }
  if (static_cast<int>(c.Usar_Anillo_Fijo2) != 0 && radio_fijo >= 1.0f && !fijo_cubierto) {
    dc.Circle(pixel, static_cast<float>(radio_fijo * px_m));
  }
  if (static_cast<int>(c.Usar_Linea_Proa2) != 0) {
    int const largo_ajuste = c.Pixels_Linea_Proa;
    // The sign of the setting selects the unit: positive is pixels, negative is metres. At 0.2
    // pixels per metre, -500 gives a line of 100 pixels that grows and shrinks with the map, while
    // 100 stays 100 at every scale.
    double const largo = largo_ajuste < 0 ? -largo_ajuste * px_m : largo_ajuste;
    vector2D const punta = centro + proa * largo;
    dc.Line(centro, punta);
    if (static_cast<int>(c.Usar_Paralelas_Proa2) != 0 && radio_fijo > 0.5f) {
      // The parallels run at the fixed ring's radius on either side, even if that ring itself is
      // switched off.
      vector2D const d = lado * (radio_fijo * px_m);
      dc.Line(centro + d, punta + d);
      dc.Line(centro - d, punta - d);
    }
  }
  if (static_cast<int>(c.Mostrar_Radio_Giro2) != 0 && movimiento[0] > 1.0f && movimiento[3] != 0.0f) {
    // The circle the object would drive at this radius: tangent to the heading at the object, its
    // centre on the side the object turns to. A nearly straight course gives no useful circle.
    double const radio_px = std::fabs(movimiento[3]) * px_m;
    if (radio_px < kRadioGiroMaximoPx && std::isfinite(radio_px)) {
      // A positive radius puts the centre on the right and a negative one on the left. At 2 pixels
      // per metre, -50 m places it 100 pixels to the left with a circle of 100 pixels, which
      // passes through the object.
      vector2D const c_giro = centro + lado * (movimiento[3] * px_m);
      dc.SetPen(color, grosor, 0);
      dc.Circle(TPointIG(static_cast<int>(std::lround(c_giro.x)), static_cast<int>(std::lround(c_giro.y))),
                static_cast<float>(radio_px));
    }
  }
  if (c.Mostrar_Vectores_Vel_Accel) {
    if (movimiento[0] > 2.0f) {
      dc.SetPen(TColoresIG::F_LtCyan(), grosor, 0);
      // Four pixels for each m/s: 10 m/s gives a line of 40 pixels. Low speeds are left out.
      dc.Line(centro, centro + proa * (4.0 * movimiento[0]));
    }
    dc.SetPen(TColoresIG::F_LtRed(), grosor, 0);
    // Fifty pixels per unit of acceleration; a negative value, as in braking, points backwards.
    // Values up to 0.2 are not drawn, which keeps small fluctuations from flickering on the
    // screen.
    if (std::fabs(movimiento[1]) > 0.2f) dc.Line(centro, centro + proa * (50.0 * movimiento[1]));
    if (std::fabs(movimiento[2]) > 0.2f) dc.Line(centro, centro + lado * (50.0 * movimiento[2]));
  }
  if (c.Elastic_Line && ancla.Rellenado()) {
    TPointIG a_pixel;
    if (dc.CoordToPixel(ancla, a_pixel)) {
      dc.SetPen(color, grosor, 0);
      dc.Line(pixel, a_pixel);
    }
  }
}

// Draws the model in place of the flat icon. False tells Pinta to fall back to the bitmap or the
// cross, be it for want of a model or because the point cannot be projected.
bool TDatosMovilMovingMap::Pinta_Icono_3D(IDCcoord& dc, TPuntoCoord const& posicion, float rumbo) {
  if (!icono_3d_leido) {
    // Set before the attempt, so a missing or unreadable model is tried and logged once and not at
    // every frame.
    icono_3d_leido = true;
    TConfig& c = TConfig::Global();
    char const* f = tipo_fuente == 3 ? c.Nom_3DIcon_MovingMap_Anim.c_str() : c.Nom_3DIcon_MovingMap.c_str();
    // No model chosen: the plan icon, and nothing to report.
    if (f == nullptr || *f == '\0') return false;
    auto escena = std::make_unique<TScene3D>();
    TStringNomFitx const fichero(Icon_3D_File().c_str());
    DString error;
    if (escena->Lee(fichero, error)) {
      icono_3d = std::move(escena);
    } else {
      DString texto("3D icon not loaded: ");
      texto += fichero.c_str();
      texto += " ";
      texto += error.c_str();
      RegistraComun(texto.c_str(), true);
    }
  }
  if (!icono_3d) return false;
  vector3D punto;
  if (!dc.CoordToProjected(posicion, punto)) return false;
  // The model's x axis points ahead: the turn about z is counted from east, counter-clockwise.
  icono_3d->Draw(punto, dc, kPi / 2.0f - rumbo, 1.0f, 0.0f, 1.0f, 0.0f);
  return true;
}

// Extends `rect` to take in the object's position. An object that is inactive, without data or
// without a position adds nothing and returns false.
bool TDatosMovilMovingMap::Incre_Extremos(TRectCoord& rect) {
  {
    // The reader sets both while it adds a fix, under the object's write lock.
    TThreadBlockElem lectura(this, BlockElem_Lectura);
    if (!activo || !tiene_datos) return false;
  }
  TPuntoCoord p;
  Current_Position(p, 3, true, false);
  if (!p.Rellenado()) return false;
  return rect.Extend(p);
}

// ---- Context menu ----

namespace {

// Make it the current mobile; its properties; the fleet's list of mobiles; go to it.
constexpr TComandasQuorvGPS kComandaHazActual = 280;
constexpr TComandasQuorvGPS kComandaPropiedades = 282;
constexpr TComandasQuorvGPS kComandaListaFlota = 247;
constexpr TComandasQuorvGPS kComandaVeAlMovil = 286;

}  // namespace

bool TDatosMovilMovingMap::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t /*punto*/) {
  // An unnamed object outside a fleet adds nothing unless the long menu is asked for; even then
  // the conditions below decide whether there is a command to add.
  if (nombre.IsEmpty() && !Has_Fleet() && (contexto & kMenuLargo) == 0) return false;
  bool anyadido = false;
  TElementoGPS* p = GetPadre();
  // Choosing among mobiles makes sense only from two upwards, hence the count of the fleet
  // control's children.
  if (p != nullptr && p->Tipo_Obj() == TipoObj_ControlFlota && p->TieneHijos() >= 2) {
    bool const seleccionado = p->ObtenHijoSelect() == this;
    // The second argument changes sides with the selection: true for "make current" when another
    // mobile is selected, true for "properties" when this one already is.
    menu.Anyade_Comanda(kComandaHazActual, !seleccionado, nullptr, nullptr, nullptr, -1);
    menu.Anyade_Comanda(kComandaPropiedades, seleccionado, nullptr, nullptr, nullptr, -1);
    menu.Anyade_Comanda(kComandaListaFlota, false, nullptr, nullptr, nullptr, -1);
    anyadido = true;
  }
  if (!nombre.IsEmpty()) {
    menu.Anyade_Comanda(kComandaVeAlMovil, false, nullptr, nullptr, nullptr, -1);
    anyadido = true;
  }
  return anyadido;
}

// ---- Property page ----

bool TDatosMovilMovingMap::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  // Only the icon field has a list of its own here; other fields use the general one.
  if (campo == 903) {
    TCacheBMP::Global().List_MovingMap_Icons(lista, false);
    return true;
  }
  return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
}


void TDatosMovilMovingMap::Obten_Campos_Props(TCampos& campos) {
  for (TEnumCampo c : {605, 904, 903, 907, 905, 906, 908, 46, 606, 19, 41, 65, 21, 306, 72, 79}) campos.Anyade(c);
  // The age of the last fix is offered for named vehicles only.
  if (!nombre.IsEmpty()) campos.Anyade(607);
  for (TEnumCampo c : {84, 85, 83, 110, 111, 608, 609}) campos.Anyade(c);
  // The delegate's fields go in between the object's own two groups.
  if (delegado != nullptr) delegado->Obten_Campos_Props(campos);
  for (TEnumCampo c : {2609, 2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608, 170, 87, 611}) campos.Anyade(c);
}

// The gate that Modifica_Campo_Global2 passes first: a field handled there but missing here cannot
// be edited. Fields 905 and 907 are open only on an unnamed object.
bool TDatosMovilMovingMap::Campo_Global_Editable(TEnumCampo campo) const {
  switch (campo) {
    case 170:
    case 87:
    case 611:
    case 903:
    case 904:
    case 906:
    case 908:
    case 612:
      return true;
    case 905:
    case 907:
      return nombre.IsEmpty();
    default:
      return false;
  }
}

// Applies an edit made by the user. Cases that end in `break` go on to Save_State, and their locks
// end with their blocks, so the object is not write-locked while its state is read again and
// stored. Cases that return give their own result directly.
bool TDatosMovilMovingMap::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  if (!Campo_Global_Editable(campo)) return false;
  char const* texto = valor.texto.c_str();
  switch (campo) {
    case 904: {
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      nombre_mostrado = texto;
      // For an unnamed object of a fleet the shown name is also the nick it sends under, so the
      // configuration follows the edit.
      if (nombre.IsEmpty() && Has_Fleet()) TConfig::Global().GPRS_Sending_Nick = texto;
      if (track != nullptr) {
        TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
        track->comentarios = texto;
      }
      break;
    }
    case 905: {
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      texto_905 = texto;
      break;
    }
    case 907: {
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      texto_907 = texto;
      break;
    }
    case 611:
    case 612: {
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      (campo == 611 ? texto_611 : texto_612) = texto;
      return true;
    }
    case 906:
    case 908: {
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      if (track == nullptr) return false;
      double const v = valor.AsDouble();
      // The same range as for a stored colour; past it the conversion to 64 bits might not be
      // defined. Here the user gets an error text, whereas Apply_State_Item drops the item
      // silently.
      if (!std::isfinite(v) || (campo == 906 && !Color_Valido(v))) {
        error = "Value out of range";
        return false;
      }
      TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
      if (campo == 906) {
        track->color = TColorIG(static_cast<int>(static_cast<int64_t>(v)));
      } else {
        track->visible_listas = v > 0.5;
      }
      track->TeModifique();
      break;
    }
    case 87: {
      // The name stays even when the file is missing or does not load; only a loaded picture is kept.
      auto imagen = std::make_unique<TDibIGformat>();
      TStringNomFitx f(texto);
      DString error_imagen;
      // Checked and loaded before the object is locked, so slow disk access does not hold up the
      // other threads. The tests run in order: an empty name does not reach the disk.
      bool const carga = *texto != '\0' && f.Verifica_Existencia_Archivo_1() && imagen->Lee(texto, error_imagen);
      TThreadBlockElem bloqueo(this, BlockElem_Escritura);
      fichero_foto = texto;
      // A failed load drops the former picture too, so an old picture is not shown under a new
      // name.
      foto = carga ? std::move(imagen) : nullptr;
      return true;
    }
    case 170: {
      // A read lock is enough: the object is not changed, only its track pointer must hold still
      // while the track is edited.
      TThreadBlockElem bloqueo(this, BlockElem_Lectura);
      if (track == nullptr) return false;
      TThreadBlockElem bloqueo_track(track, BlockElem_Escritura);
      return track->Modifica_Campo_Global2(campo, valor, error);
    }
    case 903: {
      {
        TThreadBlockElem bloqueo(this, BlockElem_Escritura);
        fichero_icono = texto;
      }
      // Icon_Bitmap_Name ignores the object's own file when it has no name, so the choice must go
      // to the configuration to have any effect, in the setting that matches the source kind.
      if (nombre.IsEmpty()) {
        TConfig& c = TConfig::Global();
        if (tipo_fuente == 3) {
          c.Nom_Bitmap_MovingMapAnim = texto;
        } else {
          c.Nom_Bitmap_MovingMap2 = texto;
        }
      }
      break;
    }
    default:
      return false;
  }
  Save_State();
  return true;
}

// ---- Data fields ----

namespace {

constexpr double kGradosPorRadian = 57.29577951308232;
constexpr double kCeroAbsoluto = 273.15;
constexpr double kKmhAMs = 1.0 / 3.6;

// The point-of-interest kinds looked for ahead on the route, at most five.
int32_t Tipos_Siguientes() {
  Vector<DString> tipos(5, 4);
  DString const texto(TConfig::Global().DistToNext_Poi_Types.c_str());
  texto.Separa_En_Palabras(",", tipos, -1, false);
  return std::min<int32_t>(5, tipos.Count());
}

// The hardware library's temperature behind each field: the outside air for the general temperature
// and the barometer (which sits outside the case), the main board, the battery.
EQuorvHAL_Entry Sensor_Temperatura(TEnumCampo campo) {
  switch (campo) {
    case 360:
      return kHAL_GetInternalTemperature;
    case 362:
      return kHAL_GetBatteryTemperature;
    // Also the sensor for fields 74 and 361.
    default:
      return kHAL_GetExternalTemperature;
  }
}
// "DivizADI": the degree sign.
constexpr int kLineaGrados = 97;
// "MovingMap": the word after a number of days.
constexpr int kLineaDias = 240;

// Answers a known field that has no value at present. It returns true on purpose: in Campo, false
// says that the object does not answer the field at all.
bool Sin_Valor(TValCampo& valor) {
  valor.SetString("--");
  return true;
}

}  // namespace

// Distance to the next element of kind k ahead on the route. `con_respaldo` allows the stored
// distance to be used as it is; Campo passes it for field 351 only.
bool TDatosMovilMovingMap::Campo_Siguiente(int32_t k, bool con_respaldo, TValCampo& valor, bool en_unidad_usuario,
                                           bool con_unidad) {
  // Entry 0 belongs to field 351, and entries 1 to 5 to fields 367 to 371.
  TEnumCampo const campo = k == 0 ? 351 : 366 + k;
  // Entry k is kept only for the kinds configured (entry 0, the speed cameras, always).
  if (ruta == nullptr || (k > 0 && k > Tipos_Siguientes())) return Sin_Valor(valor);
  // The cache belongs to the route, so the lock must last as long as its entries are read.
  TThreadBlockElem bloqueo_ruta(ruta, BlockElem_Lectura);
  TEntradaSiguiente const* cache = ruta->Search_Cache(false);
  if (cache == nullptr || cache[k].estado != 1 || cache[k].distancia < 0.0f) return Sin_Valor(valor);
  // What lies ahead of the object along the route; before the object is placed on the route the
  // distance the viewer stored is all there is.
  double d = cache[k].distancia;
  // Both distances are counted along the route: an element at 5000 m with the object at 4200 m
  // leaves 800 m to go.
  if (distancia_ruta >= 0.0f && d >= distancia_ruta) {
    d -= distancia_ruta;
  } else if (!con_respaldo) {
    return Sin_Valor(valor);
  }
  valor.SetDouble(d);
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

// Barrier around Campo: an exception while a field is worked out becomes a text in that field and
// does not reach the caller.
bool TDatosMovilMovingMap::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                                    bool con_unidad) {
  try {
    return Campo(campo, valor, en_unidad_usuario, con_unidad);
  } catch (...) {
    valor.SetString("Undef Error in TDatosMovilMovingMap::Retorna_Val_Campo_Global");
    return true;
  }
}

// Answers a field in three stages: counters and hardware sensors, which do not need an active
// object; then the object's own state; last the delegate and the track for whatever remains. The
// object's read lock is held throughout, and the locks of track, route and history are taken
// inside it. Angles leave in degrees although most are held in radians; speeds are in m/s.
bool TDatosMovilMovingMap::Campo(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  // Stores the number and has its text made by the rules of this very field, so value and text
  // agree.
  auto numero = [&](double v) {
    valor.SetDouble(v);
    Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  };
  auto contador = [&](int i) { return numero(contadores[i].Value()); };
  // Answered whether the object is active or not.
  switch (campo) {
    case 64:
      return contador(1);
    case 65:
      return contador(0);
    case 335:
      return contador(2);
    case 47: {
      // Only while the heading comes from the sensor.
      auto const a = Settings();
      // Mode 2 uses the compass at any speed, mode 0 only below the configured speed; in other
      // modes the field shows "--".
      bool const en_uso =
          a->ModeBearing == 2 || (a->ModeBearing == 0 && velocidad < static_cast<float>(a->AutModeBearingSpeed));
      int brujula = 0;
      if (!en_uso || !QuorvHAL_Read_Sensor(kHAL_GetCompass, brujula)) return Sin_Valor(valor);
      // Quarter turns of the screen, which turn the sensor along with the device. A compass
      // reading of 30 with one quarter turn gives 30 - 90 = -60, brought back into range as 300.
      int giro = static_cast<int>(TConfig::Global().WindowsScreenRotation);
      giro = std::clamp(giro, 0, 3);
      // Degrees, as every angle field answers (the field text formats degrees).
      double r = std::fmod(brujula - giro * 90.0, 360.0);
      if (r < 0.0) r += 360.0;
      return numero(r);
    }
    case 74:
    case 360:
    case 361:
    case 362: {
      int grados = 0;
      if (!QuorvHAL_Read_Sensor(Sensor_Temperatura(campo), grados)) return Sin_Valor(valor);
      // Whole degrees Celsius from the library; the fields hold kelvin, as every temperature does.
      return numero(grados + kCeroAbsoluto);
    }
    default:
      break;
  }
  // From here on an inactive object answers false, not "--".
  if (!activo) return false;
  bool const con_fix = ultimo_fix.Position_Valid && ultimo_fix.Time_Valid && !ultimo_fix.Time.Is_Null();
  // `ultimo` is the point of the last fix, used for altitude and satellites; `actual` is the
  // position at this moment, used for distances, bearings and coordinates.
  TPuntVol const ultimo = Last_Fix_Point();
  TPuntoCoord actual;
  Current_Position(actual, 3, true, false);
  auto const ajustes = Settings();
  // The lower of the road's limit and the user's own, in m/s; zero or less means there is none.
  // The user's is set in km/h: 100 becomes 27.8, which replaces a road limit of 33.3 and also
  // stands alone where the road has none.
  auto limite = [&]() {
    double l = geocode->velocidad_limite;
    double const usuario = ajustes->UserMaxSpeed * 0.2777778;
    if (ajustes->UserMaxSpeed > 0.0f && (l <= 0.0 || usuario < l)) l = usuario;
    return l;
  };
  switch (campo) {
    case 0: {
      DString t;
      posicion_referencia.Coord_a_String(t, false);
      valor.SetString(t.c_str());
      return true;
    }
    case 17:
      // Asking for one of these fields sets the atomic `cinematica` flag, which is possible under
      // the read lock. The answer is the value held now, whatever the flag brings about later.
      cinematica.store(true);
      return numero(aceleracion_longitudinal);
    case 25:
      cinematica.store(true);
      return numero(vario);
    case 39:
      cinematica.store(true);
      return numero(aceleracion_lateral);
    case 18: {
      double const d = actual.Distance(posicion_referencia, 0);
      // A negative distance means that it could not be worked out.
      return d < 0.0 ? Sin_Valor(valor) : numero(d);
    }
    case 20: {
      double const b = actual.Bearing_To(posicion_referencia, 0);
      return b < 0.0 ? Sin_Valor(valor) : numero(b * kGradosPorRadian);
    }
    case 19: {
      DString t;
      TAjustesCoordenadas const& coordenadas = Coord_Settings();
      int const datum = static_cast<int>(*coordenadas.datum_display);
      if (static_cast<int>(*coordenadas.sistema) == TPuntoCoordE::kTipoGeografico) {
        // Degrees are written as they are held: they are moved to the display datum first.
        TPuntoGrados g;
        actual.Get_Grados(g);
        DString error;
        // Starts as a copy, so if the change of datum fails the position is written as it is held.
        TPuntoCoord mostrado = actual;
        if (Transforma_Grados_Datum(g, -1, datum, error)) mostrado.Set_Position(g);
        mostrado.Coord_a_String(t, true);
      } else {
        actual.Coord_a_String(t, true, datum);
      }
      // Tabs become two blanks, and the tab after the second character a line break.
      DString s;
      for (int32_t i = 0; i < t.strlen(); ++i) {
        if (t[i] == '\t') {
          s += i == 2 ? "\r\n" : "  ";
        } else {
          s += t[i];
        }
      }
      valor.SetString(s.c_str());
      return true;
    }
    case 21:
      return con_fix ? numero(velocidad) : Sin_Valor(valor);
    case 22:
      return con_fix ? numero(rumbo * kGradosPorRadian) : Sin_Valor(valor);
    case 41:
      return con_fix && ultimo.posicion.altitud >= -200.0f ? numero(ultimo.posicion.altitud) : Sin_Valor(valor);
    case 91:
    case 92:
      return con_fix && ultimo.posicion.altitud >= -300.0f ? numero(ultimo.posicion.altitud) : Sin_Valor(valor);
    case 46: {
      DString t;
      geocode->GetCompleteStreet(t);
      valor.SetString(t.c_str());
      return true;
    }
    case 49: {
      DString t = ultimo_fix.Text_18;
      t += ultimo_fix.Text_20;
      valor.SetString(t.c_str());
      return true;
    }
    case 37:
    case 57: {
      // -9999 is the answer asked for where there is no terrain height, and anything down at -999
      // or below counts as unknown. Field 57 is the ground itself, field 37 the height above it:
      // 850 m over ground at 600 m gives 250.
      float const terreno = documento != nullptr ? documento->Get_Altitude(actual, -9999.0f) : -9999.0f;
      if (terreno <= -999.0f) return Sin_Valor(valor);
      return numero(campo == 57 ? terreno : actual.altitud - terreno);
    }
    case 70:
      valor.SetString(tendencia > 0 ? "+" : tendencia < 0 ? "-" : " ");
      // The number keeps the tendency itself, of which the text shows only the sign.
      valor.numero = tendencia;
      return true;
    case 71:
      return altitud_maxima > -1000.0f ? numero(altitud_maxima) : Sin_Valor(valor);
    case 72: {
      float v = velocidad_maxima;
      if (track != nullptr) {
        TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
        // The larger of the object's own maximum and the one in its recorded track.
        v = std::max(v, track->Max_Speed());
      }
      return numero(v);
    }
    case 77:
      valor.SetString("3.2v");
      return true;
    case 79: {
      if (track == nullptr) return Sin_Valor(valor);
      TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
      valor.SetInteger(track->puntos.Count());
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    }
    case 81: {
      if (!TConfig::Global().GPRS_Sending_Enabled.load()) {
        valor.SetString("Off");
        return true;
      }
      DString t;
      // The sender is reached only under its section, which must be held until its text has been
      // read.
      TCriticalSectionLock lock(&TThreadEnvioPuntosQTP::Instance_Section(), true);
      TThreadEnvioPuntosQTP* emisor = TThreadEnvioPuntosQTP::Instance();
      if (emisor != nullptr) emisor->Get_Status_Text(t);
      valor.SetString(t.IsEmpty() ? "Off" : t.c_str());
      return true;
    }
    case 82:
      return numero(ultimo_fix.Value_C);
    case 83:
    case 84:
    case 85: {
      if (track == nullptr) return Sin_Valor(valor);
      TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
      // An empty track has no first point from which to take a start time.
      if (track->puntos.Count() == 0) return Sin_Valor(valor);
      TTempsUTC const inicio = track->Start_Time();
      if (campo == 83) {
        DString t;
        TTempsLocal(inicio).Time_Text(t, true, true, true, false);
        valor.SetString(t.c_str());
        // The text is local time while the number stays in UTC seconds.
        valor.numero = inicio.Unix_Seconds();
        return true;
      }
      // Field 84 is the length of the recording, field 85 the time from its start until now.
      return numero(campo == 84 ? track->Duration() : Reloj_UTC_Ahora() - inicio.Unix_Seconds());
    }
    case 95: {
      valor.SetString(geocode->calle.c_str());
      return true;
    }
    case 96: {
      DString t;
      if (!geocode->A_StrPk(t)) return Sin_Valor(valor);
      valor.SetString(t.c_str());
      return true;
    }
    case 308:
    case 318:
    case 364: {
      if (objetivo == nullptr) return Sin_Valor(valor);
      if (campo == 308) {
        valor.SetString(objetivo->nom.c_str());
      } else if (campo == 318) {
        if (ruta != nullptr && !ruta->Has_Road_Data()) {
          // A route drawn by hand: its waypoints carry their own names.
          DString t(":");
          t += objetivo->nom.c_str();
          t += ":   ";
          t += objetivo->descripcion.c_str();
          valor.SetString(t.c_str());
        } else {
          valor.SetString(objetivo->descripcion.c_str());
        }
      } else {
        // The part from the first "#" on, the sign included: "Exit #12" gives "#12". Without one
        // the field is an empty text, not "--".
        char const* almohadilla = std::strchr(objetivo->descripcion.c_str(), '#');
        valor.SetString(almohadilla != nullptr ? almohadilla : "");
      }
      return true;
    }
    case 314:
      return objetivo != nullptr && objetivo->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
    case 337:
    case 338: {
      TPuntoCoord destino;
      if (campo == 337) {
        if (objetivo == nullptr) return Sin_Valor(valor);
        destino = objetivo->posicion;
      } else {
        Destination_Position(destino);
      }
      // Altitudes below -1000 stand for unknown, and a difference with one of them would be
      // meaningless. The result is positive uphill: from 950 m to a destination at 1200 m it is
      // 250.
      if (!destino.Rellenado() || destino.altitud < -1000.0f || actual.altitud < -1000.0f) return Sin_Valor(valor);
      return numero(destino.altitud - actual.altitud);
    }
    case 90:
      return ultimo.satelites >= 0 ? numero(ultimo.satelites) : Sin_Valor(valor);
    case 99: {
      double const l = limite();
      return l > 0.0 ? numero(l) : Sin_Valor(valor);
    }
    case 347: {
      double const l = limite();
      // How far the speed is above the limit, negative while below it: 30 m/s against 27.8 gives
      // 2.2.
      return l > 0.0 ? numero(velocidad - l) : Sin_Valor(valor);
    }
    case 124:
      return contador(3);
    case 186:
      return contador(4);
    case 342:
      return contador(6);
    case 344:
      return contador(7);
    case 306:
      return numero(contadores[0].Average_Speed());
    case 152:
      return numero(3.0 * ultimo_fix.HDOP);
    case 198:
    case 199: {
      if (!ultimo_fix.Time_Valid || !actual.Rellenado()) return Sin_Valor(valor);
      TPuntoGrados g;
      actual.Get_Grados(g);
      DString error;
      int const datum = static_cast<int>(*Coord_Settings().datum_display);
      // As field 19: a datum that cannot be reached leaves the degrees as they are held.
      TPuntoGrados en_datum = g;
      if (Transforma_Grados_Datum(en_datum, -1, datum, error)) g = en_datum;
      return numero(campo == 198 ? g.lon : g.lat);
    }
    case 300:
      // For this and the following route figures a negative value means not known, so zero is
      // shown as a real value.
      return distancia_siguiente >= 0.0f ? numero(distancia_siguiente) : Sin_Valor(valor);
    case 301:
      return distancia_destino >= 0.0f ? numero(distancia_destino) : Sin_Valor(valor);
    case 302:
    case 303: {
      double const t = campo == 302 ? tiempo_siguiente : tiempo_destino;
      return t >= 0.0 ? numero(t) : Sin_Valor(valor);
    }
    case 304:
    case 305: {
      // No arrival time while the time to go is unknown.
      double const t = campo == 304 ? tiempo_siguiente : tiempo_destino;
      if (t < 0.0) return Sin_Valor(valor);
      TTempsUTC llegada;
      llegada.Set_Unix_Seconds(Reloj_UTC_Ahora() + t);
      TTempsLocal const local(llegada);
      DString texto;
      local.Time_Text(texto, true, true, false, false);
      valor.SetString(texto.c_str());
      // The text is the clock time of arrival, but the number is the seconds still to go.
      valor.numero = t;
      return true;
    }
    case 309:
      return distancia_ruta >= 0.0f ? numero(distancia_ruta) : Sin_Valor(valor);
    case 310:
      return posicion_ruta >= 0.0f ? numero(posicion_ruta) : Sin_Valor(valor);
    case 311: {
      float const total = ruta != nullptr ? ruta->Total_Length() : 0.0f;
      // A route without length has no share done.
      if (ruta == nullptr || total <= 0.0f || distancia_ruta < 0.0f) return Sin_Valor(valor);
      char t[32];
      std::snprintf(t, sizeof t, "%.0f%%", distancia_ruta / total * 100.0);
      valor.SetString(t);
      // 3000 m done of 12000 gives 25; the text rounds to whole percent and the number keeps the
      // decimals.
      valor.numero = distancia_ruta / total * 100.0;
      return true;
    }
    case 313: {
      // No target gives a number outside the range of -180 to 180, which a consumer can tell from
      // a real angle.
      if (objetivo == nullptr) return numero(-1000.0);
      // The target's bearing is held in degrees and the heading in radians. Target 10 and heading
      // 350 give -340, which the loops turn into 20: the shorter way round.
      double d = rumbo_objetivo - rumbo * kGradosPorRadian;
      while (d > 180.0) d -= 360.0;
      while (d < -180.0) d += 360.0;
      return numero(d);
    }
    case 317:
      return distancia_desde_ruta >= 0.0f ? numero(distancia_desde_ruta) : Sin_Valor(valor);
    case 307: {
      if (objetivo == nullptr || rumbo_objetivo < 0.0f) return Sin_Valor(valor);
      // The remainder comes after the rounding, so 359.6 is written as "000" and not as "360".
      int32_t grados = static_cast<int32_t>(std::lround(rumbo_objetivo)) % 360;
      if (grados < 0) grados += 360;
      char t[16];
      std::snprintf(t, sizeof t, "%03d", grados);
      DString texto(t);
      texto += TIdiomaDefGPS::Texto('E', kLineaGrados).c_str();
      valor.SetString(texto.c_str());
      valor.numero = grados;
      return true;
    }
    case 348: {
      // Day or night at the position: a simulation has none.
      if (tipo_fuente == 3) return false;
      if (!con_fix || !actual.Rellenado()) return Sin_Valor(valor);
      sol->calcSun(actual, ultimo_fix.Time);
      // 1 is day and 2 night; 3, set below, is a tunnel by day. The tunnel is looked at only by
      // day, since at night the answer is dark already.
      int32_t vision = sol->IsSunOn(ultimo_fix.Time) ? 1 : 2;
      // By day in a tunnel the screen is dimmed as by night.
      if (vision == 1 && (static_cast<int>(TConfig::Global().Vision_Nocturna__Auto) & 2) != 0 &&
          geocode->flags_geo[1] != 0) {
        vision = 3;
      }
      valor.SetInteger(vision);
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    }
    case 350:
      return ultimo_fix.HDOP > 0.0f ? numero(ultimo_fix.HDOP) : Sin_Valor(valor);
    case 330: {
      // The first condition that holds decides: 3 without a position, 2 for a differential fix, 5
      // for a position with time, and 4 for a position without it.
      int32_t codigo = 4;
      if (!ultimo_fix.Position_Valid) {
        codigo = 3;
      } else if (ultimo_fix.DGPS) {
        codigo = 2;
      } else if (ultimo_fix.Time_Valid) {
        codigo = 5;
      }
      valor.SetInteger(codigo);
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    }
    case 363: {
      double q = ultimo_fix.Quality_D;
      // Without a quality from the receiver it is estimated from the satellites, six of them
      // counting as full: 3 give 50, and 9 give 150, which the next line cuts to 100.
      if (q < 0.0) q = ultimo_fix.Satellites / 6.0 * 100.0;
      return numero(std::min(100.0, std::max(0.0, q)));
    }
    case 340:
    case 341: {
      if (!con_fix || !actual.Rellenado()) return Sin_Valor(valor);
      TTempsUTC salida;
      TTempsUTC puesta;
      sol->calcSun(actual, ultimo_fix.Time);
      sol->getSunRise(salida);
      sol->getSunSet(puesta);
      // A day without sunrise or sunset: the sun stays up (00:00 to 24:00) or down (both at noon).
      double const dia = static_cast<double>(puesta - salida);
      if (std::fabs(dia) < 1.0 || std::fabs(dia - 86400.0) < 1.0) return Sin_Valor(valor);
      TTempsLocal const local(campo == 340 ? salida : puesta);
      DString t;
      local.Time_Text(t, true, true, false, false);
      valor.SetString(t.c_str());
      // Seconds since local midnight: 6:30:00 is 23400.
      valor.numero = local.hour * 3600.0 + local.minute * 60.0 + local.seconds;
      return true;
    }
    case 605:
      if (nombre.IsEmpty() && Has_Fleet()) {
        valor.SetString(TConfig::Global().GPRS_User_Name.c_str());
      } else {
        valor.SetString(nombre.c_str());
      }
      return true;
    case 606:
      valor.SetString(nombre2.c_str());
      return true;
    case 607: {
      if (!con_fix) return Sin_Valor(valor);
      double const edad = Reloj_UTC_Ahora() - ultimo_fix.Time.Unix_Seconds();
      // From two days on, whole days are shown, rounded down: 200000 s is 2.3 days and reads as 2.
      // Younger ages are written as hours, minutes and seconds. The number is in seconds both
      // ways.
      if (edad >= 2.0 * 86400.0) {
        char t[48];
        std::snprintf(t, sizeof t, "%d ", static_cast<int>(edad / 86400.0));
        DString texto(t);
        texto += TIdiomaDefGPS::Texto('R', kLineaDias).c_str();
        valor.SetString(texto.c_str());
        valor.numero = edad;
        return true;
      }
      DString t;
      TDifTemps(edad).Format(t, true, true, true, false);
      valor.SetString(t.c_str());
      valor.numero = edad;
      return true;
    }
    case 608:
    case 609: {
      if (!con_fix) {
        valor.SetString(campo == 609 ? "--:--:--" : "--");
        return true;
      }
      DString t;
      if (campo == 608) {
        // Field 608 is the fix's time in UTC, field 609 the same moment in local time.
        ultimo_fix.Time.Time_Text(t, true, true, true, false);
      } else {
        TTempsLocal(ultimo_fix.Time).Time_Text(t, true, true, true, false);
      }
      valor.SetString(t.c_str());
      return true;
    }
    case 611:
      valor.SetString(texto_611.c_str());
      return true;
    case 612:
      valor.SetString(texto_612.c_str());
      return true;
    case 903:
      valor.SetString(fichero_icono.c_str());
      return true;
    case 904:
      // Without a shown name the field gives the sending nick, the setting that an edit by an
      // unnamed fleet object writes.
      valor.SetString(nombre_mostrado.IsEmpty() ? TConfig::Global().GPRS_Sending_Nick.c_str() : nombre_mostrado.c_str());
      return true;
    case 905:
      valor.SetString(texto_905.c_str());
      return true;
    case 907:
      valor.SetString(texto_907.c_str());
      return true;
    case 87:
      valor.SetString(fichero_foto.c_str());
      return true;
    case 906:
    case 908: {
      if (track == nullptr) return Sin_Valor(valor);
      TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
      valor.SetInteger(campo == 906 ? static_cast<int32_t>(track->color.color) : (track->visible_listas ? 1 : 0));
      return true;
    }
    case 59:
    case 61:
    case 62: {
      // Slope is height over distance, and at walking pace or slower the distance is too short to
      // divide by; the field is blank up to 1.3 m/s.
      if (campo == 59 && velocidad <= 1.3f) return Sin_Valor(valor);
      if (campo == 62 && !con_fix) return Sin_Valor(valor);
      double v = 0.0;
      {
        // Held over both the count and the calculation, so the last index cannot go out of date in
        // between.
        TThreadBlockElem bloqueo_historia(historia.get(), BlockElem_Lectura);
        int32_t const n = historia->puntos.Count() - 1;
        v = campo == 59 ? historia->Slope_At(n) : campo == 61 ? historia->Climb_Power(0, n) : historia->Vertical_Speed(n, 1);
      }
      return numero(v);
    }
    case 73:
      valor.SetInteger(fixes_nuevos);
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    case 89:
      valor.SetString(ultimo_fix.DGPS ? "YES" : "NO");
      valor.numero = ultimo_fix.DGPS ? 1.0 : 0.0;
      return true;
    case 93: {
      int pascales = 0;
      if (!QuorvHAL_Read_Sensor(kHAL_GetPressure, pascales)) return Sin_Valor(valor);
      return numero(pascales);
    }
    case 218:
      if (geocode->id_enlace < 0) return Sin_Valor(valor);
      valor.SetInteger(geocode->id_enlace);
      Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
      return true;
    case 334:
      return ultimo_fix.Course_Magnetic >= 0.0f ? numero(ultimo_fix.Course_Magnetic * kGradosPorRadian)
                                                : Sin_Valor(valor);
    case 351:
    case 367:
    case 368:
    case 369:
    case 370:
    case 371:
      return Campo_Siguiente(campo == 351 ? 0 : campo - 366, campo == 351, valor, en_unidad_usuario, con_unidad);
    case 352: {
      if (ruta == nullptr) return Sin_Valor(valor);
      TThreadBlockElem bloqueo_ruta(ruta, BlockElem_Lectura);
      TEntradaSiguiente const* cache = ruta->Search_Cache(false);
      // The kind is tested before the static_cast below, which does no check of its own.
      if (cache == nullptr || cache[0].estado != 1 || cache[0].elemento == nullptr ||
          cache[0].elemento->Tipo_Obj() != TipoObj_Baliza) {
        return Sin_Valor(valor);
      }
      auto const* radar = static_cast<TBaliza const*>(cache[0].elemento);
      // Tens of km/h; 0 none.
      uint32_t const decenas = radar->Velocidad();
      if (decenas == 0) return Sin_Valor(valor);
      // 9 stands for 90 km/h, which gives 25 m/s, the unit of the speed fields.
      return numero(decenas * 10.0 * kKmhAMs);
    }
    case 372: {
      if (ruta == nullptr || posicion_ruta < 0.0f) return Sin_Valor(valor);
      TThreadBlockElem bloqueo_ruta(ruta, BlockElem_Lectura);
      // The fraction is cut off: at 3.4 the object is between waypoints 3 and 4, and the one after
      // the target is 3 + 2 = 5. Near the end of the route there is none.
      int32_t const dos = static_cast<int32_t>(posicion_ruta) + 2;
      if (dos >= ruta->Numero() || !ruta->Existe(dos)) return Sin_Valor(valor);
      // The waypoint knows the icon field of the target; this one asks it of the waypoint after.
      return ruta->Waypoint(dos).Retorna_Val_Campo_Global(314, valor, en_unidad_usuario, con_unidad);
    }
    case 2601:
    case 2602:
    case 2603:
    case 2604:
    case 2610:
    case 2611: {
      TDatosGPSActual const& f = ultimo_fix;
      struct Sensor {
        bool hay;
        float valor;
      };
      // Pairs each reading with its own validity flag, so a measured 0 is shown as 0 and only an
      // absent reading as "--". The last branch serves field 2611.
      Sensor const s = campo == 2601   ? Sensor{f.Water_Speed_Valid, f.Water_Speed}
                       : campo == 2602 ? Sensor{f.Temperature_Valid, f.Temperature}
                       : campo == 2603 ? Sensor{f.Baro_Altitude_Valid, f.Baro_Altitude}
                       : campo == 2604 ? Sensor{f.Wind_Valid, f.Wind_Speed}
                       : campo == 2610 ? Sensor{f.Depth_Valid, f.Depth}
                                       : Sensor{f.Water_Temperature_Valid, f.Water_Temperature};
      return s.hay ? numero(s.valor) : Sin_Valor(valor);
    }
    case 2605:
    case 2609: {
      if (!ultimo_fix.Heading_Valid || rumbo_sensor < -0.1f) return Sin_Valor(valor);
      if (campo == 2609) return numero(rumbo_sensor * kGradosPorRadian);
      // Angle between where the sensor points and the heading being shown. Rumbo_Mostrado is
      // called directly because the lock it needs is already held.
      return numero(Angle_Difference(rumbo_sensor, Rumbo_Mostrado(*ajustes)) * kGradosPorRadian);
    }
    case 2607:
    case 2608:
      valor.SetString("_!!!!");
      valor.numero = 3333.0;
      return true;
    default:
      break;
  }
  // Fields unknown to the object go to the delegate first. Only if that does not answer is the
  // track asked, and its result is final.
  if (delegado != nullptr && delegado->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad)) {
    return true;
  }
  if (track != nullptr) {
    TThreadBlockElem bloqueo_track(track, BlockElem_Lectura);
    return track->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
  }
  return false;
}
