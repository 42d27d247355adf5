#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/geo/proyeccion.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/cjto_charts.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/file_system.h"

namespace {

// A grid of 16 x 16 cells per 3D block: 17 x 17 nodes.
constexpr int32_t kCeldasBloque = 16;
constexpr int32_t kNodosBloque = kCeldasBloque + 1;
// Missing heights are asked again this much later (ms).
constexpr uint32_t kReintentoImagenMs = 3000;
constexpr uint32_t kReintentoBloqueMs = 1000;
// No ground: the altitude answer and the grid's own mark.
constexpr int32_t kSinAltitud = -9999;
constexpr float kPendiente = static_cast<float>(Tdem::kValorPendiente);
// Packed block points: three bytes each, 12-bit x and y.
constexpr int32_t kBytesPunto = 3;
constexpr double kLadoPuntos = 4096.0;

// The document's relief list is rebuilt by changes of the map set, which the user-interface thread
// makes (a map opened after data changed) while route workers ask for ground. Off that thread a
// query holds the set's change lock shared while it reads the list and its grids; in the try form,
// since a worker that holds a moving object's lock must never wait for a change. Not granted, the
// query answers as without ground for now, and its caller asks again.
class LecturaRelieves {
 public:
  // The lock of the map set that rebuilds the document's relief list.
  explicit LecturaRelieves(TDatos_QuorvGPS* datos) {
    if (datos != nullptr && !datos->maps.On_Ui_Thread()) intento_.emplace(datos->maps);
  }
  bool Permitida() const { return !intento_ || intento_->Tomado(); }

 private:
  std::optional<TCjtoCharts::TBloqueoCompartidoIntento> intento_;
};

// The grid of the first relief when it is there and has one.
Tdem* Rejilla(TDatos_QuorvGPS* datos, int32_t indice) {
  if (datos == nullptr || !datos->relieves.Is_Valid_Index(indice)) return nullptr;
  TRelieve* r = datos->relieves.Get(indice);
  return r != nullptr ? r->Grid : nullptr;
}

// A retry tick that is never 0, which means "complete".
uint32_t Reintento(uint32_t ms) {
  uint32_t const t = Tick_Vista() + ms;
  return t != 0 ? t : 1;
}

// The affine map of the plane that takes the three points a to the three points b.
bool Afin(vector2D const a[3], vector2D const b[3], TMatriz4& m) {
  double const det = (a[1].x - a[0].x) * (a[2].y - a[0].y) - (a[2].x - a[0].x) * (a[1].y - a[0].y);
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
  TMatriz4 fuente;
  fuente.SetRow(0, a[1].x - a[0].x, a[2].x - a[0].x, 0.0, a[0].x);
  fuente.SetRow(1, a[1].y - a[0].y, a[2].y - a[0].y, 0.0, a[0].y);
  TMatriz4 destino;
  destino.SetRow(0, b[1].x - b[0].x, b[2].x - b[0].x, 0.0, b[0].x);
  destino.SetRow(1, b[1].y - b[0].y, b[2].y - b[0].y, 0.0, b[0].y);
  TMatriz4 inversa;
  if (!fuente.Invert(inversa)) return false;
  m = destino * inversa;
  return true;
}

}  // namespace

bool TVisor_QuorvGPS_Comun::Has_Elevation() {
  LecturaRelieves lectura(datos);
  return lectura.Permitida() && Rejilla(datos, 0) != nullptr;
}

int32_t TVisor_QuorvGPS_Comun::Get_Altitude(TPuntoCoord const& punto, int32_t& altitud) {
  altitud = kSinAltitud;
  LecturaRelieves lectura(datos);
  if (!lectura.Permitida()) return 1;
  Tdem* grid = Rejilla(datos, 0);
  if (grid == nullptr) return 0;
  int intentos = 0;
  float const h = grid->Altitude_At(punto, 0, static_cast<float>(kSinAltitud), &intentos);
  // Still loading (or answered from a coarser level meanwhile): no ground yet, the caller asks again.
  if (h == kPendiente || intentos > 0) return std::max(intentos, 1);
  if (h > static_cast<float>(kSinAltitud) && std::isfinite(h)) altitud = static_cast<int32_t>(std::lround(h));
  return 0;
}

bool TVisor_QuorvGPS_Comun::Get_Altitude_At_Pixel(vector3D* puntos, int32_t n) {
  if (puntos == nullptr || n <= 0 || dc == nullptr) return false;
  TProyeccion* proyeccion = dc->GetProjection();
  if (proyeccion == nullptr) return false;
  bool todos = true;
  for (int32_t i = 0; i < n; ++i) {
    TPuntoCoord punto;
    int32_t altitud = kSinAltitud;
    if (!proyeccion->Unproject(puntos[i], punto, -1) || Get_Altitude(punto, altitud) != 0 || altitud <= kSinAltitud) {
      todos = false;
      continue;
    }
    puntos[i].z = altitud;
  }
  return todos;
}

bool TVisor_QuorvGPS_Comun::Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) {
  if (Is_View_Empty()) return false;
  TPuntoCoord plano;
  if (!dc->PixelToCoord(pixel, plano)) return false;
  if (dc->mode != 2) {
    posicion = plano;
    return true;
  }
  vector3D objetivo;
  TProyeccion* proyeccion = dc->GetProjection();
  if (datos == nullptr || !dc->CoordToProjected(plano, objetivo)) return false;
  TPuntoCoord suelo;
  LecturaRelieves lectura(datos);
  if (!lectura.Permitida() || !datos->relieves.Ray_Ground_Intersection(dc->eye, objetivo, *proyeccion, suelo)) {
    return false;
  }
  if (!dc->visible_area.Contains(suelo)) return false;
  posicion = suelo;
  return true;
}

bool TVisor_QuorvGPS_Comun::Terrain_Block_Transform(TMatriz4 const& bloque, TMatriz4& salida, int32_t ancho,
                                                    int32_t alto, int32_t /*nivel*/, int32_t& columnas,
                                                    int32_t& filas, float& paso, int32_t relieve) {
  LecturaRelieves lectura(datos);
  if (!lectura.Permitida()) return false;
  if (datos == nullptr || dc == nullptr || !(datos->relieves.Finest_Resolution() > 0.0)) return false;
  Tdem* grid = Rejilla(datos, relieve);
  TProyeccion* vista = dc->GetProjection();
  if (grid == nullptr || vista == nullptr || ancho <= 0 || alto <= 0) return false;
  // The block's corners in the view's projection, and their bounding rectangle.
  double const xs[2] = {0.0, static_cast<double>(ancho)};
  double const ys[2] = {0.0, static_cast<double>(alto)};
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  for (int i = 0; i < 4; ++i) {
    vector3D const p = bloque.TransformAffine(vector3D(xs[i & 1], ys[i >> 1], 0.0));
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (i == 0 || p.x < x0) x0 = p.x;
    if (i == 0 || p.x > x1) x1 = p.x;
    if (i == 0 || p.y < y0) y0 = p.y;
    if (i == 0 || p.y > y1) y1 = p.y;
  }
  // Three corners of the rectangle carried into the relief's projection give the plane's map.
  vector2D const en_vista[3] = {vector2D(x0, y0), vector2D(x1, y0), vector2D(x0, y1)};
  vector2D en_relieve[3];
  for (int i = 0; i < 3; ++i) {
    TPuntoCoord geo;
    double x = 0.0;
    double y = 0.0;
    if (!vista->Unproject_XY(en_vista[i].x, en_vista[i].y, geo, -1) || !grid->Projection.Project_XY(geo, x, y, -1))
      return false;
    en_relieve[i] = vector2D(x, y);
  }
  TMatriz4 proyeccion;
  if (x1 - x0 > 0.0 && y1 - y0 > 0.0) {
    if (!Afin(en_vista, en_relieve, proyeccion)) return false;
  } else {
    // A block of no extent: a shift is all there is.
    proyeccion.SetRow(0, 1.0, 0.0, 0.0, en_relieve[0].x - x0);
    proyeccion.SetRow(1, 0.0, 1.0, 0.0, en_relieve[0].y - y0);
  }
  columnas = filas = kCeldasBloque;
  double const dx = en_relieve[1].x - en_relieve[0].x;
  double const dy = en_relieve[2].y - en_relieve[0].y;
  double const ex = en_relieve[1].y - en_relieve[0].y;
  double const ey = en_relieve[2].x - en_relieve[0].x;
  paso = static_cast<float>(std::sqrt((dx + ey) * (dx + ey) + (dy + ex) * (dy + ex)) / kCeldasBloque);
  TMatriz4 escala;
  escala.SetRow(0, static_cast<double>(ancho) / kCeldasBloque, 0.0, 0.0, 0.0);
  escala.SetRow(1, 0.0, static_cast<double>(alto) / kCeldasBloque, 0.0, 0.0);
  salida = proyeccion * bloque * escala;
  return true;
}

bool TVisor_QuorvGPS_Comun::Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const& modelo, int32_t ancho,
                                                 int32_t alto, int32_t nivel, uint32_t& refresco,
                                                 float& sombreado) {
  refresco = 0;
  LecturaRelieves lectura(datos);
  if (!lectura.Permitida()) return false;
  TMatriz4 m;
  int32_t columnas = 0;
  int32_t filas = 0;
  float paso = 0.0f;
  if (!Terrain_Block_Transform(modelo, m, ancho, alto, nivel, columnas, filas, paso, 0)) return false;
  Tdem* grid = Rejilla(datos, 0);
  // Top-down, so that row 0 is the block's first row.
  if (!rejilla.Crea(kNodosBloque, -kNodosBloque, 16, 0, nullptr, true)) return false;
  sombreado = paso;
  int32_t const resolucion = static_cast<int32_t>(paso);
  bool falta = false;
  for (int32_t y = 0; y <= filas; ++y) {
    for (int32_t x = 0; x <= columnas; ++x) {
      vector3D const p = m.TransformAffine(vector3D(x, y, 0.0));
      int intentos = 0;
      float const h = grid->Get_Altitude(p.x, p.y, 0, kPendiente, resolucion, &intentos, nullptr);
      int32_t valor = 0;
      if (h == kPendiente || intentos > 0 || !std::isfinite(h))
        falta = true;
      else if (h > 0.0f)
        valor = std::min<int32_t>(static_cast<int32_t>(std::lround(h)), 65535);
      rejilla.SetPixelIndex(x, y, valor);
    }
  }
  if (falta) refresco = Reintento(kReintentoImagenMs);
  return true;
}

bool TVisor_QuorvGPS_Comun::Fill_Terrain_Block(int32_t n, uint8_t const* puntos, int16_t* alturas,
                                               TMatriz4 const& transformacion, uint32_t& reintento) {
  reintento = 0;
  if (n < 0 || (n > 0 && (puntos == nullptr || alturas == nullptr))) return false;
  TMatriz4 m;
  int32_t columnas = 0;
  int32_t filas = 0;
  float paso = 0.0f;
  int32_t const lado = static_cast<int32_t>(kLadoPuntos);
  LecturaRelieves lectura(datos);
  if (!lectura.Permitida()) return false;
  if (!Terrain_Block_Transform(transformacion, m, lado, lado, 0, columnas, filas, paso, 0)) return false;
  Tdem* grid = Rejilla(datos, 0);
  // From packed point units to grid nodes.
  double const a_nodos = kCeldasBloque / kLadoPuntos;
  int32_t const resolucion = static_cast<int32_t>(paso);
  bool falta = false;
  for (int32_t i = 0; i < n; ++i) {
    if (alturas[i] != 0) continue;
    uint8_t const* b = puntos + static_cast<size_t>(i) * kBytesPunto;
    int32_t const x = b[0] + (b[1] & 0x0F) * 256;
    int32_t const y = b[2] * 16 + (b[1] >> 4);
    vector3D const p = m.TransformAffine(vector3D(x * a_nodos, y * a_nodos, 0.0));
    int intentos = 0;
    float const h = grid->Get_Altitude(p.x, p.y, 0, kPendiente, resolucion, &intentos, nullptr);
    if (h == kPendiente || intentos > 0 || !std::isfinite(h)) {
      falta = true;
      continue;
    }
    alturas[i] = static_cast<int16_t>(std::clamp<long>(std::lround(h), -32767, 32767));
  }
  if (falta) reintento = Reintento(kReintentoBloqueMs);
  return true;
}

// ---- Proximity alarm ----

TStringNomFitx TVisor_QuorvGPS_Comun::Current_Alarm_File() {
  TStringNomFitx fichero("TARVIK_WPT_ACTUAL.wpt");
  fichero.Set_Path_AppData();
  return fichero;
}

void TVisor_QuorvGPS_Comun::Check_Near_Alarm(TPuntoCoord const& posicion, TDatosMovilMovingMap* movil) {
  if (datos == nullptr || movil == nullptr) return;
  TConfig& cfg = TConfig::Global();
  double distancia = -1.0;
  TBaliza* w = datos->Find_Proximity_Waypoint(posicion, movil->rumbo, 0, distancia);
  if (w == ultima_baliza_alarma) return;
  bool const guardar = cfg.SaveNearWaypoints;
  if (guardar) {
    TStringNomFitx const fichero = Current_Alarm_File();
    if (w != nullptr) {
      TBalizas copia;
      copia.Insert_Waypoint(new TBaliza(*w), -1, false);
      DString error;
      if (!copia.GravateComo(fichero, error, nullptr, nullptr)) {
        DString linea = "Alarm waypoint not saved: ";
        linea += error.c_str();
        RegistraComun(linea.c_str(), false);
      }
    } else if (fichero.Verifica_Existencia_Archivo()) {
      plat::DeleteFile(fichero.Nombre_Sistema().c_str());
    }
  }
  if (w == nullptr) {
    Close_Photo();
    ultima_baliza_alarma = nullptr;
    return;
  }
  TContenedor* contenedor = w->GetContenedor(-1);
  if (guardar && contenedor == nullptr) {
    ultima_baliza_alarma = w;
    return;
  }
  uint32_t const limite = w->Velocidad();
  texto_alarma.Vacia();
  if (limite != 0) {
    texto_alarma.Dsprintf("%ukm/h", limite * 10);
    if (!w->nom.IsEmpty()) texto_alarma += " \r\n";
  }
  texto_alarma += w->nom.c_str();
  bool dentro_limite = false;
  float const margen = cfg.SpeedAlertRadar;
  if (limite != 0 && margen >= 0.0f)
    dentro_limite = movil->velocidad * 3.6f + margen <= static_cast<float>(limite * 10);
  if (contenedor != nullptr) {
    // Pictures and texts always; the sound only above the limit.
    Open_Attachment(contenedor, 0, dentro_limite ? kAdjuntosSinSonido : kAdjuntosTodos);
  } else if (cfg.Waypoint_Alarm) {
    TStringNomFitx const sonido(cfg.Nombre_Fitx_Alarma.c_str());
    DString const ext(sonido.extension());
    if (ext.strlen() == 3 && (ext[0] | 0x20) == 'w' && (ext[1] | 0x20) == 'a' && (ext[2] | 0x20) == 'v' &&
        sonido.Verifica_Existencia_Archivo())
      TThreadPitidos::Global().Play_Wav(sonido.c_str(), false, kWavAlarma);
  }
  ultima_baliza_alarma = w;
}
