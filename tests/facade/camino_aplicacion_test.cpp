// The application's road, headless: the engine started in the application's order with its eighteen
// callbacks on a recording double, the toolkit's beat from an SDL timer posting into the test's
// message loop, files opened, the view zoomed and its cursor moved, a GPS log replayed through the
// real reader on a socat pseudo-terminal (each 5202 handed to the viewer as the application's window
// procedure does), a frame painted into a 16-bit bitmap and checked against the view's own
// projection and the map's own data, then the close and the destructor.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/base/color_ig.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/map_cursor.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/window_events.h"
#include "platform/window_surface.h"
#include "tests/facade/arranque_motor.h"
#include "tests/gps/entrada_nmea.h"
#include "tests/gps/par_socat.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The toolkit's main-page timer.
constexpr uint32_t kIntervaloLatido = 2000;
// The test loop's own message: the timer beat.
constexpr uint32_t kLatido = 0x8000 + 733;
constexpr int kAncho = 240;
constexpr int kAlto = 200;

// ---- The application double: every callback records its name ----

struct Aplicacion {
  std::vector<std::string> llamadas;
  int repintados = 0;
  void Anota(char const* n) { llamadas.emplace_back(n); }
  size_t Veces(std::string const& n) const {
    size_t k = 0;
    for (std::string const& l : llamadas) k += l == n;
    return k;
  }
};
Aplicacion& App(void* u) { return *static_cast<Aplicacion*>(u); }

int32_t Caja(void* u, char const* texto, char const*, uint32_t, int32_t) {
  App(u).Anota("MessageBox");
  App(u).llamadas.back() += std::string(" ") + (texto != nullptr ? texto : "");
  return 1;
}
int32_t Propiedades(void* u, TElementoGPS*, int32_t) { return App(u).Anota("Properties"), 0; }
int32_t Listas(void* u, TElementoGPS*, int32_t, TTipoObjetoGPS const*, EFlagsContextMenuElemGPS, char const*) {
  return App(u).Anota("Listas"), 0;
}
int32_t Fichero(void* u, TOpenFileNameQuorv&) { return App(u).Anota("FileOpen"), 0; }
int32_t Texto(void* u, char const*, char const*, char const*, int32_t) { return App(u).Anota("InputText"), 0; }
int32_t Radio(void* u, char const*, char const*, Vector<DString>&, int32_t) { return App(u).Anota("AskRadio"), 0; }
int32_t Lugar(void* u, char const*, int32_t, char const*) { return App(u).Anota("AskGeoCode"), 0; }
void Checks(void* u) { App(u).Anota("ActuChecks"); }
void Pantalla(void* u) { App(u).Anota("ActuScreen"); }
void Invalida(void* u, bool) { ++App(u).repintados; }
void Modificados(void* u, TElementoGPS*) { App(u).Anota("DatosModif"); }
void Salir(void* u) { App(u).Anota("Quit"); }
void Cierra(void* u, int32_t) { App(u).Anota("ClosePage"); }
bool Fotos(void* u, TStringNomFitx&, char const*, int32_t) { return App(u).Anota("FotoViews"), false; }
void Skin(void* u) { App(u).Anota("SkinChanged"); }
void Idioma(void* u) { App(u).Anota("LanguageChanged"); }
int32_t Memoria(void* u) { return App(u).Anota("GetUIEngineMemoryUsed"), 0; }
void Cpu100(void* u, bool) { App(u).Anota("CPU100mode"); }

uint32_t Latido_SDL(uint32_t intervalo, void* ventana) {
  plat::PostMessageW(static_cast<HWND>(ventana), kLatido, 0, 0);
  return intervalo;
}

std::string Hora_Gpx(double segundos) {
  TTempsUTC t;
  t.Set_Unix_Seconds(segundos);
  char hora[40];
  std::snprintf(hora, sizeof hora, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(t.year), static_cast<int>(t.month),
                static_cast<int>(t.day), static_cast<int>(t.hour), static_cast<int>(t.minute),
                static_cast<int>(t.seconds));
  return hora;
}

struct Punto {
  double lat, lon;
};

// A GPX track of the points, one a second from `inicio`.
std::string Gpx(std::vector<Punto> const& puntos, double inicio) {
  std::ostringstream g;
  g.precision(10);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  for (size_t i = 0; i < puntos.size(); ++i) {
    g << "<trkpt lat=\"" << puntos[i].lat << "\" lon=\"" << puntos[i].lon << "\"><ele>1050</ele><time>"
      << Hora_Gpx(inicio + static_cast<double>(i)) << "</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  return g.str();
}

class CaminoAplicacion : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    puerto_antes_ = TConfig::Global().Puertos.Get_Port(0);
    centrado_antes_ = TConfig::Global().CenterMode_MovingMap;
  }
  void TearDown() override {
    if (latido_ != 0) SDL_RemoveTimer(latido_);
    if (timer_iniciado_) SDL_QuitSubSystem(SDL_INIT_TIMER);
    TConfig& c = TConfig::Global();
    // The fixes wrote the last position, from which a later engine's start picks its colours.
    c.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    c.Puertos.Set_Port(0, puerto_antes_);
    c.CenterMode_MovingMap = centrado_antes_;
    quorv_test::MotorConVentana::TearDown();
  }

  // The application's message loop until the condition holds (false after 20 s): the beat to the
  // facade, the reader's messages to the viewer, the reader's calls of the user interface served.
  bool Bucle(TQuorvGPSEngineInterface& motor, std::function<bool()> const& listo) {
    auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG m{};
    while (!listo()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      if (!plat::GetMessageW(&m, ventana_, 0, 0)) return false;
      switch (m.message) {
        case kLatido:
          ++latidos_;
          motor.OnTimerBeat();
          if (motor.IsOkToRepaint()) ++repintables_;
          break;
        case kMensajeTiempoReal:
          ++mensajes_5202_;
          motor.visor->MsgTiempoReal(m.wParam, m.lParam);
          break;
        case kMensajeLlamadaUI:
          Serve_UI_Call(m.lParam, true);
          break;
        default:
          break;
      }
    }
    return true;
  }

  TConfigPuerto puerto_antes_;
  int32_t centrado_antes_ = 0;
  SDL_TimerID latido_ = 0;
  bool timer_iniciado_ = false;
  int latidos_ = 0;
  int repintables_ = 0;
  int mensajes_5202_ = 0;
};

TEST_F(CaminoAplicacion, TheEngineRunsAsTheApplicationDrivesIt) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  ASSERT_TRUE(quorv_test::HavePeer("socat"));
  std::string const dir = quorv_test::NewTempSubdir("camino");
  Aplicacion app;
  {
    auto motor = std::make_unique<TQuorvGPSEngineInterface>();
    TQuorvGPSEngineInterface& m = *motor;
    // ---- The start, in the application's order ----
    m.Inicializa0();
    m.Inicializa2_hWnd(ventana_, nullptr, ventana_);
    DString error;
    ASSERT_TRUE(m.Inicializa(error)) << error.c_str();
    ASSERT_NE(m.visor, nullptr);
    // The battery pack and the backlight time-out the device settings name.
    m.visor->Execute_Command(167, nullptr, nullptr, -1);
    m.visor->Execute_Command(168, nullptr, nullptr, -1);
    ASSERT_TRUE(m.Inicializa2(error)) << error.c_str();
    m.SetCallbackMessageBox(&Caja, &app);
    m.SetCallbackProperties(&Propiedades, &app);
    m.SetCallbackListas(&Listas, &app);
    m.SetCallbackFileOpen(&Fichero, &app);
    m.SetCallbackInputText(&Texto, &app);
    m.SetCallbackAskRadio(&Radio, &app);
    m.SetCallbackAskGeoCode(&Lugar, &app);
    m.SetCallbackActuChecks(&Checks, &app);
    m.SetCallbackActuScreen(&Pantalla, &app);
    m.SetCallbackInvalidate(&Invalida, &app);
    m.SetCallbackDatosModif(&Modificados, &app);
    m.SetCallbackQuit(&Salir, &app);
    m.SetCallbackClosePage(&Cierra, &app);
    m.SetCallbackFotoViews(&Fotos, &app);
    m.SetCallbackSkinChanged(&Skin, &app);
    m.SetCallbackLanguageChanged(&Idioma, &app);
    m.SetCallbackGetUIEngineMemoryUsed(&Memoria, &app);
    m.SetCallBackCPU100mode(&Cpu100, &app);
    m.ReloadMenus();
    TVisor_QuorvGPSPocket& v = *m.visor;
    TDatos_QuorvGPS_Pocket& d = *m.datos;

    // ---- The beat ----
    timer_iniciado_ = SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
    ASSERT_TRUE(timer_iniciado_) << SDL_GetError();
    latido_ = SDL_AddTimer(kIntervaloLatido, &Latido_SDL, ventana_);
    ASSERT_NE(latido_, 0) << SDL_GetError();
    ASSERT_TRUE(Bucle(m, [&] { return latidos_ >= 1; }));
    EXPECT_EQ(m.contador_beats, 1u);
    EXPECT_EQ(repintables_, latidos_);

    // ---- Files: the vector map, the hill shade and a track gpsbabel wrote ----
    std::vector<Punto> const paseo = {{42.5450, 1.5150}, {42.5460, 1.5160}, {42.5470, 1.5175}, {42.5480, 1.5190}};
    ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/paseo_in.gpx", Gpx(paseo, 1.7e9)));
    ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/paseo_in.gpx' -o gpx -F '" + dir + "/paseo.gpx'"), 0);
    std::string const vmap = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    std::string const rmap = std::string(QUORV_BIN_DIR) + "/maps/Andorra_relieve.rmap";
    Vector<TStringNomFitx> ficheros(4, 4);
    for (std::string const& f : {vmap, rmap, dir + "/paseo.gpx"}) ficheros.Insert(new TStringNomFitx(quorv_test::Nombre(f)));
    ASSERT_TRUE(m.Abre_Archivos(ficheros, nullptr, false));
    std::vector<std::string> mapas;
    for (int32_t i = d.maps.Loaded_Maps.Base(); i < d.maps.Loaded_Maps.Base() + d.maps.Loaded_Maps.Count(); ++i) {
      mapas.emplace_back(fs::path(plat::SystemNameRaw(d.maps.Loaded_Maps[i].nom.c_str())).filename().string());
    }
    EXPECT_EQ(mapas, (std::vector<std::string>{"Andorra.vmap", "Andorra_relieve.rmap"}));
    ASSERT_EQ(d.tracks.Count(), 1);
    EXPECT_STREQ(d.tracks.hijos[d.tracks.hijos.Base()].nom.c_str(), "T");
    TMapaVectorialFast* vect = nullptr;
    for (int32_t i = d.maps.Loaded_Maps.Base(); i < d.maps.Loaded_Maps.Base() + d.maps.Loaded_Maps.Count(); ++i) {
      if (auto* f = dynamic_cast<TMapaVectorialFast*>(d.maps.Loaded_Maps[i].Vector_Map)) vect = f;
    }
    ASSERT_NE(vect, nullptr);
    // The application heard of each file the document took, and of nothing going wrong.
    EXPECT_EQ(app.Veces("DatosModif"), 3u);
    for (std::string const& l : app.llamadas) EXPECT_EQ(l.rfind("MessageBox", 0), std::string::npos) << l;

    // ---- The view: zoom and the map cursor ----
    v.idc.view_width = kAncho;
    v.idc.view_height = kAlto;
    TPuntoCoord centro;
    centro.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    v.idc.CenterOn(centro, 0.5f);
    v.idc.UpdateMatrices();
    float const escala0 = v.idc.GetScale();
    TPointIG medio(kAncho / 2, kAlto / 2);
    m.ZoomWheel(1, medio);
    float const escala1 = v.idc.GetScale();
    m.ZoomWheel(-1, medio);
    float const escala2 = v.idc.GetScale();
    // One wheel step in is the viewer's own factor 0.8 closer; one step out comes back near the start
    // (the view keeps to its zoom levels).
    EXPECT_NEAR(escala1, escala0 / 0.8f, 1e-3f * escala0);
    EXPECT_LT(escala2, escala1);
    EXPECT_NEAR(escala2, escala0, 0.02f * escala0);
    // The map cursor, shown by its command, steps right with the arrow key; a click at it is a tap
    // on the ground under it.
    v.Execute_Command(130, nullptr, nullptr, -1);
    ASSERT_NE(v.cursor_mapa, nullptr);
    ASSERT_TRUE(v.cursor_mapa->activo);
    int const cx = v.cursor_mapa->pixel_x;
    int const cy = v.cursor_mapa->pixel_y;
    TPuntoCoord const antes_tecla = v.cursor_mapa->coordenada;
    m.CursorFlechas_KeyUp(39);
    EXPECT_EQ(v.cursor_mapa->pixel_x, cx + 1);
    EXPECT_EQ(v.cursor_mapa->pixel_y, cy);
    TPuntoGrados g_antes, g_cursor, g_toque;
    antes_tecla.Get_Grados(g_antes);
    v.cursor_mapa->coordenada.Get_Grados(g_cursor);
    EXPECT_GT(g_cursor.lon, g_antes.lon);
    m.CursorFlechas_Click();
    TPuntoCoord tocado;
    ASSERT_TRUE(m.GetLastCoordClick(tocado));
    tocado.Get_Grados(g_toque);
    EXPECT_NEAR(g_toque.lon, g_cursor.lon, 1e-6);
    EXPECT_NEAR(g_toque.lat, g_cursor.lat, 1e-6);
    v.Execute_Command(130, nullptr, nullptr, -1);
    EXPECT_FALSE(v.cursor_mapa->activo);

    // ---- The GPS log on a pseudo-terminal ----
    constexpr int kPuntos = 6;
    double const inicio = std::floor(Reloj_UTC_Ahora());
    std::vector<Punto> viaje;
    for (int i = 0; i < kPuntos; ++i) viaje.push_back({42.5060 + 0.0003 * i, 1.5210 + 0.0003 * i});
    ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/viaje.gpx", Gpx(viaje, inicio)));
    ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/viaje.gpx' -o nmea -F '" + dir + "/viaje.nmea'"), 0);
    std::vector<std::string> segundos;
    {
      std::istringstream l(quorv_test::ReadFileBytes(dir + "/viaje.nmea"));
      std::string linea, hora;
      while (std::getline(l, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (linea.empty()) continue;
        std::string const tipo = linea.substr(0, 6);
        if (tipo == "$GPGGA" || tipo == "$GPRMC") {
          std::string const h = linea.substr(7, 6);
          if (h != hora || segundos.empty()) segundos.emplace_back();
          hora = h;
        }
        if (!segundos.empty()) segundos.back() += linea + "\r\n";
      }
    }
    ASSERT_EQ(segundos.size(), static_cast<size_t>(kPuntos));
    constexpr int kCom = 19;
    quorv_test::ParSocat par(kCom);
    ASSERT_TRUE(par.Start());
    quorv_test::Entrada_NMEA(kCom);
    TConfig::Global().CenterMode_MovingMap = 2;
    v.movil_pixel_x = kAncho / 2;
    v.movil_pixel_y = kAlto * 3 / 4;
    // Nothing to reconnect before the receiver runs; the moving-map command starts it.
    EXPECT_FALSE(m.ReconnectGPS());
    EXPECT_EQ(d.flota.Reader(0), nullptr);
    v.Set_MovingMap(-1);
    ASSERT_NE(d.flota.Reader(0), nullptr);
    std::vector<TPointIG> recorrido;
    for (int i = 0; i < kPuntos; ++i) {
      SCOPED_TRACE(i);
      if (i == kPuntos / 2) {
        // Halfway the application reconnects: the stopped reader's end must not stop its successor,
        // and the user's own stop is no error to show.
        uint64_t const antes = d.flota.Reader(0)->Generation;
        EXPECT_TRUE(m.ReconnectGPS());
        ASSERT_NE(d.flota.Reader(0), nullptr);
        EXPECT_NE(d.flota.Reader(0)->Generation, antes);
      }
      par.Escribe_Par(segundos[static_cast<size_t>(i)]);
      bool const llego = Bucle(m, [&] {
        TDatosMovilMovingMap* movil = d.flota.Get_Current_Mobile();
        return movil != nullptr && std::fabs(movil->Last_Fix_Point().tiempo - (inicio + i)) < 0.5;
      });
      ASSERT_TRUE(llego) << quorv_test::Engine_Log_Text();
      EXPECT_TRUE(m.ControlFlota_EsActivo());
      EXPECT_FALSE(m.Navegacion_Activada());
      float lon = 0, lat = 0;
      m.GetCoords(lon, lat);
      EXPECT_NEAR(lat, viaje[static_cast<size_t>(i)].lat, 2e-5);
      EXPECT_NEAR(lon, viaje[static_cast<size_t>(i)].lon, 2e-5);
      // The settings' coordinate system is degrees and minutes.
      DString sistema, e1, e2, v1, v2;
      m.GetStringCoords(sistema, e1, e2, v1, v2);
      EXPECT_STREQ(sistema.c_str(), "Lat/Long");
      EXPECT_STREQ(e1.c_str(), "LAT");
      EXPECT_STREQ(e2.c_str(), "LON");
      double const lat_g = viaje[static_cast<size_t>(i)].lat, lon_g = viaje[static_cast<size_t>(i)].lon;
      char minutos[32];
      std::snprintf(minutos, sizeof minutos, "%06.3f'N", (lat_g - std::floor(lat_g)) * 60.0);
      EXPECT_EQ(std::string(v1.c_str()).rfind("42", 0), 0u) << v1.c_str();
      EXPECT_NE(std::string(v1.c_str()).find(minutos), std::string::npos) << v1.c_str() << " " << minutos;
      std::snprintf(minutos, sizeof minutos, "%06.3f'E", (lon_g - std::floor(lon_g)) * 60.0);
      EXPECT_EQ(std::string(v2.c_str()).rfind("001", 0), 0u) << v2.c_str();
      EXPECT_NE(std::string(v2.c_str()).find(minutos), std::string::npos) << v2.c_str() << " " << minutos;
    }
    EXPECT_GE(mensajes_5202_, kPuntos);
    for (std::string const& l : app.llamadas) EXPECT_EQ(l.rfind("MessageBox", 0), std::string::npos) << l;

    // ---- The frame ----
    EXPECT_TRUE(m.IsOkToRepaint());
    TImagenIG imagen;
    ASSERT_TRUE(imagen.CreaCompatibleSiCambia(kAncho, -kAlto, 16, 0));
    IDC pantalla;
    pantalla.view_width = kAncho;
    pantalla.view_height = kAlto;
    pantalla.BeginPaint(imagen);
    int const paso = kAncho + (kAncho & 1);
    auto const* px = static_cast<uint16_t const*>(imagen.GetBits());
    auto foto = [&] {
      v.RepintateI(&pantalla, nullptr, false);
      std::vector<uint16_t> f;
      for (int y = 0; y < kAlto; ++y) f.insert(f.end(), px + y * paso, px + y * paso + kAncho);
      return f;
    };
    std::vector<uint16_t> const con_movil = foto();
    TDatosMovilMovingMap* movil = d.flota.Get_Current_Mobile();
    ASSERT_NE(movil, nullptr);
    TPuntVol const fix = movil->Last_Fix_Point();
    v.idc.UpdateMatrices();
    TPointIG pixel;
    ASSERT_TRUE(v.idc.CoordToPixel(fix.posicion, pixel));
    movil->flags &= ~TElementoGPS::kFlagVisible;
    std::vector<uint16_t> const sin_movil = foto();
    movil->flags |= TElementoGPS::kFlagVisible;
    // The marker: what the mobile adds to the frame, about the pixel of the last fix.
    ASSERT_TRUE(pixel.x >= 0 && pixel.y >= 0 && pixel.x < kAncho && pixel.y < kAlto);
    EXPECT_NE(con_movil[pixel.y * kAncho + pixel.x], sin_movil[pixel.y * kAncho + pixel.x]);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = std::max(0, pixel.y - 12); y <= std::min(kAlto - 1, pixel.y + 12); ++y) {
      for (int x = std::max(0, pixel.x - 12); x <= std::min(kAncho - 1, pixel.x + 12); ++x) {
        if (con_movil[y * kAncho + x] == sin_movil[y * kAncho + x]) continue;
        sx += x;
        sy += y;
        ++n;
      }
    }
    ASSERT_GT(n, 20);
    EXPECT_NEAR(sx / n, pixel.x, 2.0);
    EXPECT_NEAR(sy / n, pixel.y, 2.0);
    for (Punto const& p : viaje) {
      TPuntoCoord c;
      c.Set_Grados(TPuntoGrados(p.lon, p.lat));
      TPointIG q;
      if (v.idc.CoordToPixel(c, q)) recorrido.push_back(q);
    }
    // A street of the map's own data at the fix.
    TLevelVectorialFast& nivel = vect->niveles[0];
    int32_t col = 0, fila = 0;
    ASSERT_TRUE(nivel.Cell_Of_Point(fix.posicion, col, fila));
    int buenos = 0, malos = 0;
    for (int df = -1; df <= 1; ++df) {
      for (int dc2 = -1; dc2 <= 1; ++dc2) {
        int const f = fila + df, c = col + dc2;
        if (f < 0 || c < 0 || f >= nivel.filas || c >= nivel.columnas) continue;
        TDibVect celda;
        if (!vect->Read_Cell(celda, nivel, f, c)) continue;
        for (int32_t k = 0; k < celda.num_features; ++k) {
          TFeatureVect const& ft = celda.features[k];
          if (ft.Kind() != kGeomPolyline || ft.capa == nullptr || ft.Point_Count() < 2) continue;
          for (int32_t j = 0; j + 1 < ft.Point_Count(); ++j) {
            double gx0, gy0, gx1, gy1, fx0, fy0, fx1, fy1;
            celda.Point(ft.primer_punto + j, gx0, gy0);
            celda.Point(ft.primer_punto + j + 1, gx1, gy1);
            celda.Grid_To_Frame(gx0, gy0, fx0, fy0);
            celda.Grid_To_Frame(gx1, gy1, fx1, fy1);
            TPuntoCoord a;
            if (!vect->proyeccion.Unproject_XY((fx0 + fx1) / 2, (fy0 + fy1) / 2, a, 0)) continue;
            TPointIG q;
            if (!v.idc.CoordToPixel(a, q) || q.x < 5 || q.y < 5 || q.x >= kAncho - 5 || q.y >= kAlto - 5) continue;
            TEstiloCapa const& estilo = ft.capa->Current_Style();
            // Streets drawn as roads: a casing in the pen colour around the brush colour.
            if (estilo.estilo_linea == 0 || estilo.ancho < 5.0f) continue;
            bool cerca = false;
            for (TPointIG const& r : recorrido) cerca = cerca || std::abs(r.x - q.x) + std::abs(r.y - q.y) < 16;
            if (cerca) continue;
            TColorIG relleno;
            relleno.color = estilo.color_brocha;
            uint16_t const visto = sin_movil[q.y * kAncho + q.x];
            bool const igual = visto == relleno.Col16bits_565();
            (igual ? buenos : malos)++;
          }
        }
      }
    }
    // Names and crossings may cover a point here and there; a street drawn in another colour, or
    // somewhere else, misses nearly all of them.
    EXPECT_GE(buenos, 10);
    EXPECT_GE(buenos, 4 * malos) << buenos << " " << malos;
    pantalla.Cerrar();

    // ---- 3D ----
    EXPECT_NE(d.flota.Reader(0), nullptr);
    EXPECT_EQ(m.Get3DMode(), 0);
    m.Set3DMode(1);
    EXPECT_EQ(m.Get3DMode(), 1);
    EXPECT_EQ(v.idc.mode, 1);
    d.flota.Stop_Source(-1);
    par.Stop();
    m.Close(true);
    motor.reset();
  }
}

}  // namespace
