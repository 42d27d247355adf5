// The facade's own computations: the scale bar, the field changes that rename files, the file request
// of a data field, the version text, the timer beat with its memory line, and the storage-card change.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/elements/balizas.h"
#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_subtipo.h"
#include "engine/facade/hal_binding.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "platform/memory_status.h"
#include "platform/tick_count.h"
#include "tests/facade/fachada_dobles.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using Lineas = std::vector<std::string>;

TPuntoCoord En_Grados(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, 0.0f));
  return p;
}

// An element that records what its own field change received.
class ElementoEditable : public TElementoGPS {
 public:
  explicit ElementoEditable(TTipoObjetoGPS tipo = TipoObj_Generico, TElementoGPS* padre = nullptr)
      : TElementoGPS(tipo, padre) {}
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override {
    visto = std::to_string(campo) + " " + valor.texto.c_str();
    error = "own refusal";
    return respuesta;
  }
  std::string visto;
  bool respuesta = false;
};

int g_usb = 0;
void Sin_USB() { ++g_usb; }

size_t Cuenta(std::string const& texto, std::string const& que) {
  size_t n = 0;
  for (size_t p = texto.find(que); p != std::string::npos; p = texto.find(que, p + 1)) ++n;
  return n;
}

class AlgoritmosFachada : public quorv_test::FachadaConDobles {
 protected:
  void SetUp() override {
    FachadaConDobles::SetUp();
    distancia_ = motor_->unidades->Unidad_Por_Defecto(1);
    corta_ = motor_->unidades->Unidad_Por_Defecto(8);
  }
  void TearDown() override {
    if (motor_ != nullptr) {
      motor_->unidades->Cambia_Default_Unit(1, distancia_);
      motor_->unidades->Cambia_Default_Unit(8, corta_);
    }
    plat::Set_Memory_Status_For_Testing(nullptr);
    FachadaConDobles::TearDown();
  }
  // A plan view in UTM at `pixeles_km` pixels per kilometre of the grid.
  void Vista(float pixeles_km) {
    utm_ = std::make_unique<TProyeccion>();
    utm_->Create(0);
    utm_->Set_Zone(('T' << 8) | 31);
    visor_->idc.SetProjection(*utm_);
    visor_->idc.map_rect_set = true;
    visor_->idc.map_rectangle = TRectIG{0, 0, 600, 400};
    visor_->idc.min_camera_distance = 0.001f;
    visor_->idc.UpdateMatrices();
    visor_->idc.CenterOn(En_Grados(3.0, 42.0), pixeles_km / 1000.0f);
    visor_->idc.UpdateMatrices();
  }

  TEnumUnidades distancia_ = 0;
  TEnumUnidades corta_ = 0;
  std::unique_ptr<TProyeccion> utm_;
};

// The rows of the Part's edge cases and their neighbours, each with what the application gets back.
TEST_F(AlgoritmosFachada, EdgeCases) {
  struct Caso {
    char const* nombre;
    std::function<std::string()> llamada;
    std::string respuesta;
    // Where the bar's end lands, from its start (pixels; the view's own rounding allows one more or
    // less); -1: not a bar.
    int fin = -1;
  };
  TQuorvGPSEngineInterface& m = *motor_;
  int fin_visto = -1;
  auto escala = [this, &m, &fin_visto](TPointIG a, TPointIG b, TEnumUnidades larga, TEnumUnidades corta,
                           float pixeles_km = 300.0f) {
    Vista(pixeles_km);
    m.unidades->Cambia_Default_Unit(1, larga);
    m.unidades->Cambia_Default_Unit(8, corta);
    DString texto("old");
    double metros = -1.0;
    bool const ok = m.DatosEscala(a, b, texto, metros);
    char linea[128];
    std::snprintf(linea, sizeof linea, "%d %s %.1f %d", ok ? 1 : 0, texto.c_str(), metros, b.y);
    fin_visto = b.x - a.x;
    return std::string(linea);
  };
  Caso const casos[] = {
      {"no view to measure on yet",
       [&] {
         TPointIG a(1, 1);
         TPointIG b(200, 1);
         DString texto;
         double metros = -1.0;
         bool const ok = m.DatosEscala(a, b, texto, metros);
         return std::to_string(ok) + " " + std::to_string(metros == 0.0) + " " +
                std::to_string(b.x);
       },
       "0 1 200"},
      {"scale bar over two identical points",
       [&] { return escala(TPointIG(100, 50), TPointIG(100, 50), 11, 10); }, "0 old 0.0 50", 0},
      {"scale bar of a kilometre across 300 pixels: metres up to 2.1 km",
       [&] { return escala(TPointIG(100, 50), TPointIG(400, 50), 11, 10); }, "1 1000 m 1000.0 50", 300},
      {"the same bar in miles: 3000 feet, the end drawn back to their length",
       [&] { return escala(TPointIG(100, 50), TPointIG(400, 50), 12, 14); }, "1 3000 ft 914.4 50", 274},
      {"3 km across 300 pixels",
       [&] { return escala(TPointIG(100, 50), TPointIG(400, 50), 11, 10, 100.0f); }, "1 3 km 3000.0 50", 300},
      {"4.1 km rounded to 5 km, the end drawn out to their length",
       [&] { return escala(TPointIG(100, 50), TPointIG(400, 50), 11, 10, 72.5f); }, "1 5 km 5000.0 50", 362},
      {"the bar keeps its own row, only its end moves",
       [&] { return escala(TPointIG(100, 50), TPointIG(400, 51), 11, 10); }, "1 1000 m 1000.0 51", 300},
      {"the system's version after \"OS \"",
       [&] {
         DString texto("v2 ");
         m.GetExtraVersionInfo(texto);
         DString esperado;
         EXPECT_TRUE(QuorvHAL_GetOSVersion(esperado));
         return std::to_string(std::string(texto.c_str()) == std::string("v2 OS ") + esperado.c_str());
       },
       "1"},
      {"no version entry, nothing appended",
       [&] {
         void* const entrada = QuorvHAL_Global().entries[kHAL_GetOSVersion];
         QuorvHAL_Global().entries[kHAL_GetOSVersion] = nullptr;
         DString texto("v2");
         m.GetExtraVersionInfo(texto);
         QuorvHAL_Global().entries[kHAL_GetOSVersion] = entrada;
         return std::string(texto.c_str());
       },
       "v2"},
      {"field 100 goes to the element's own change",
       [&] {
         ElementoEditable e;
         TValCampo valor;
         valor.texto = "nuevo";
         DString error;
         bool const ok = m.Modifica_Campo_Global3(&e, 100, valor, error);
         return std::to_string(ok) + " " + e.visto + " " + error.c_str();
       },
       "0 100 nuevo own refusal"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    fin_visto = -1;
    EXPECT_EQ(c.llamada(), c.respuesta);
    if (c.fin >= 0) {
      EXPECT_NEAR(fin_visto, c.fin, 1);
    }
  }
}

// The file-name fields rename the element's file through the document, a part of a file its
// parent's; a refused name is told with its reason and changes nothing.
TEST_F(AlgoritmosFachada, FileNameFieldsRenameThroughTheDocument) {
  std::string const dir = quorv_test::NewTempSubdir("fachada_renombra");
  auto* fichero = new TBalizas(nullptr, 0);
  auto* w = new TBaliza(fichero);
  w->posicion = En_Grados(1.5, 42.5);
  fichero->Insert_Waypoint(w, -1, false);
  fichero->nom = quorv_test::Nombre(dir + "/a.wpt");
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/a.wpt", "x"));
  datos_->balizas.Insert_Child(fichero, -1);
  ElementoEditable parte(static_cast<TTipoObjetoGPS>(52), fichero);
  struct Caso {
    TElementoGPS* elemento;
    TEnumCampo campo;
    char const* nombre;
    bool ok;
    char const* queda;
  };
  Caso const casos[] = {
      {fichero, 133, "b.wpt", true, "b.wpt"},
      {&parte, 1802, "c", true, "c.wpt"},
      {fichero, 2707, "d/e.wpt", false, "c.wpt"},
      {fichero, 1201, "..", false, "c.wpt"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(std::to_string(c.campo) + " " + c.nombre);
    TValCampo valor;
    valor.texto = c.nombre;
    DString error;
    EXPECT_EQ(motor_->Modifica_Campo_Global3(c.elemento, c.campo, valor, error), c.ok);
    EXPECT_STREQ(fichero->nom.nom_fitx_ext(), c.queda);
    EXPECT_TRUE(fs::exists(dir + "/" + c.queda));
    EXPECT_STREQ(error.c_str(), c.ok ? "" : TIdiomaDefGPS::Texto('E', 351).c_str());
  }
  EXPECT_FALSE(fs::exists(dir + "/a.wpt"));
  EXPECT_FALSE(fs::exists(dir + "/b.wpt"));
  EXPECT_TRUE(parte.visto.empty());
}

// A data field's file request: the sound field asks for kind 48, every other field for kind 45; the
// request gets the kind's filters, folder and filter index and an empty name.
TEST_F(AlgoritmosFachada, DataFieldFileRequestsTakeTheirKind) {
  struct Caso {
    TEnumCampo campo;
    int32_t tipo;
  };
  std::string filtros[2];
  int k = 0;
  for (Caso c : {Caso{3107, 48}, Caso{100, 45}}) {
    SCOPED_TRACE(c.campo);
    DString filtro, extension, carpeta, extra;
    int32_t indice = 0;
    TVecDatosSubtipo subtipos;
    ASSERT_TRUE(Describe_File_Kind(c.tipo, filtro, extension, carpeta, extra, false, TStringNomFitx(), subtipos,
                                   indice));
    TOpenFileNameQuorv peticion;
    peticion.nombre = "previo.wav";
    peticion.texto_filtros = "previo|*.x";
    peticion.indice_filtro = 9;
    peticion.titulo = "kept";
    ASSERT_TRUE(motor_->GetOpenDataCampo(c.campo, peticion));
    EXPECT_STREQ(peticion.texto_filtros.c_str(), filtro.c_str());
    EXPECT_STREQ(peticion.carpeta.c_str(), carpeta.c_str());
    EXPECT_EQ(peticion.indice_filtro, indice);
    EXPECT_STREQ(peticion.nombre.c_str(), "");
    EXPECT_STREQ(peticion.titulo.c_str(), "kept");
    EXPECT_EQ(peticion.filtros.Count(), 0);
    filtros[k++] = peticion.texto_filtros.c_str();
  }
  EXPECT_NE(filtros[0], filtros[1]);
}

// The beat: the play step only while the viewer plays, the USB function off once, and the memory
// line at beat 0 only when memory is already low; once it was low, every 128 beats with the six
// figures in order, however much memory there is again.
TEST_F(AlgoritmosFachada, TimerBeatPlaysSwitchesTheUSBOffAndLogsLowMemory) {
  void* const usb = QuorvHAL_Global().entries[kHAL_DisableUSBFunction];
  QuorvHAL_Global().entries[kHAL_DisableUSBFunction] = reinterpret_cast<void*>(&Sin_USB);
  g_usb = 0;
  int repintados = 0;
  motor_->SetCallbackInvalidate([](void* n, bool) { ++*static_cast<int*>(n); }, &repintados);
  auto ui = [](void*) -> int32_t { return 3 * 1024 * 1024; };
  motor_->SetCallbackGetUIEngineMemoryUsed(ui, nullptr);
  plat::MemoryStatus mucha;
  mucha.avail_virtual = 900000ull * 1024;
  plat::MemoryStatus poca;
  poca.avail_virtual = 5000ull * 1024 + 1023;
  auto lineas = [] { return Cuenta(quorv_test::Engine_Log_Text(), "Memory Low: "); };
  auto beats = [this](int n) {
    for (int i = 0; i < n; ++i) motor_->OnTimerBeat();
  };

  // Plenty at the first beat: no line until memory runs low at a 128th beat.
  size_t const antes = lineas();
  plat::Set_Memory_Status_For_Testing(&mucha);
  beats(1);
  EXPECT_EQ(g_usb, 1);
  EXPECT_EQ(lineas(), antes);
  plat::Set_Memory_Status_For_Testing(&poca);
  beats(127);
  EXPECT_EQ(lineas(), antes);
  beats(1);
  EXPECT_EQ(lineas(), antes + 1);
  std::string const log = quorv_test::Engine_Log_Text();
  std::string const ultima = log.substr(log.rfind("Memory Low: "));
  char esperada[200];
  std::snprintf(esperada, sizeof esperada, "Memory Low: free=5000kb %lld,%lld,%lld,%lld,%lld,3072\r\n",
                static_cast<long long>(TCacheBMP::Global().Memory_Size() / 1024),
                static_cast<long long>(Global_Memory_Use() / 1024),
                static_cast<long long>(MPVF_Cell_Cache_Memory() / 1024),
                static_cast<long long>(datos_->maps.Total_Memory_Use() / 1024),
                static_cast<long long>(datos_->Memory_Use() / 1024));
  EXPECT_EQ(ultima.substr(0, std::strlen(esperada)), esperada);
  // Plenty again: the line keeps coming every 128 beats, and only then; the toolkit without its
  // callback counts 0.
  plat::Set_Memory_Status_For_Testing(&mucha);
  motor_->SetCallbackGetUIEngineMemoryUsed(nullptr, nullptr);
  beats(127);
  EXPECT_EQ(lineas(), antes + 1);
  beats(1);
  EXPECT_EQ(lineas(), antes + 2);
  std::string const otra = quorv_test::Engine_Log_Text();
  std::string const tras = otra.substr(otra.rfind("Memory Low: "));
  EXPECT_EQ(tras.rfind("Memory Low: free=900000kb ", 0), 0u) << tras;
  EXPECT_NE(tras.find(",0\r\n"), std::string::npos) << tras;

  // A run that starts low writes its first line at the very first beat.
  motor_->contador_beats = 0;
  motor_->memoria_baja = false;
  plat::Set_Memory_Status_For_Testing(&poca);
  beats(1);
  EXPECT_EQ(lineas(), antes + 3);
  plat::Set_Memory_Status_For_Testing(&mucha);
  beats(127);
  EXPECT_EQ(lineas(), antes + 3);
  beats(1);
  EXPECT_EQ(lineas(), antes + 4);
  EXPECT_EQ(g_usb, 2);

  // An owner that throws on the way stops at the beat, which is logged and still counted.
  auto roto = [](void*) -> int32_t { throw std::runtime_error("toolkit gone"); };
  motor_->SetCallbackGetUIEngineMemoryUsed(roto, nullptr);
  motor_->contador_beats = 2 * TQuorvGPSEngineInterface::kBeatsMemoria;
  beats(1);
  EXPECT_EQ(motor_->contador_beats, 2 * TQuorvGPSEngineInterface::kBeatsMemoria + 1);
  EXPECT_NE(quorv_test::Engine_Log_Text().find("UEx: OnTimerBeat: toolkit gone"), std::string::npos);
  motor_->SetCallbackGetUIEngineMemoryUsed(nullptr, nullptr);

  // The play step, which repaints, runs only while the viewer plays.
  visor_->Stop_CPU100_Mode_Later(0);
  repintados = 0;
  beats(3);
  EXPECT_EQ(repintados, 0);
  visor_->Start_CPU100_Mode();
  beats(1);
  EXPECT_GE(repintados, 1);
  visor_->Stop_CPU100_Mode_Later(0);
  QuorvHAL_Global().entries[kHAL_DisableUSBFunction] = usb;
}

// A card removed after one of its files went: the file lists are rescanned, the catalogue emptied,
// the vanished file's element dropped, and the viewer tells the user.
TEST_F(AlgoritmosFachada, CardRemovedDropsWhatWentWithIt) {
  std::string const dir = quorv_test::NewTempSubdir("fachada_tarjeta");
  auto* quedan = new TVolGPS();
  quedan->nom = quorv_test::Nombre(dir + "/queda.trk");
  auto* van = new TVolGPS();
  van->nom = quorv_test::Nombre(dir + "/va.trk");
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/queda.trk", "x"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/va.trk", "x"));
  datos_->tracks.Add_Child(quedan, -1);
  datos_->tracks.Add_Child(van, -1);
  datos_->indice->Add_File(quorv_test::Nombre(std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap"));
  ASSERT_EQ(datos_->indice->Maps.Count(), 1);
  TManagerFilesMain* const listas[] = {&datos_->tracks.manager, &datos_->balizas.manager, &datos_->pois.manager,
                                       &datos_->rutas.manager};
  for (TManagerFilesMain* l : listas) l->explorado = 1;
  fs::remove(dir + "/va.trk");

  motor_->SD_Changed(true);
  ASSERT_EQ(datos_->tracks.Count(), 1);
  EXPECT_EQ(datos_->tracks.Get_Child(0), quedan);
  EXPECT_EQ(datos_->indice->Maps.Count(), 0);
  for (TManagerFilesMain* l : listas) EXPECT_EQ(l->explorado, 0);
  Lineas const vistas = grabacion_.Toma();
  ASSERT_EQ(vistas.size(), 1u);
  std::string const caja = std::string("MessageBox \"") + TIdiomaDefGPS::Texto('H', 234).c_str() + "\"";
  EXPECT_EQ(vistas[0].rfind(caja, 0), 0u) << vistas[0];
}

// A card arrived: a second later the data folders are checked (the missing one is offered, and made
// on yes) and the map index is built again.
TEST_F(AlgoritmosFachada, CardArrivedChecksTheFoldersAfterASecond) {
  DString const pois = motor_->config->POIs.c_str();
  std::string const carpeta = quorv_test::TempDir() + "/tarjeta_sin_pois";
  fs::remove_all(carpeta);
  motor_->config->POIs = quorv_test::Nombre(carpeta).c_str();
  datos_->respuesta_caja = 6;
  // When the folder appears, seen from a second thread while the check runs on this one.
  std::atomic<bool> fin{false};
  std::atomic<uint32_t> creada{0};
  uint32_t const inicio = plat::TickCount();
  std::thread vigia([&] {
    while (!fin.load()) {
      if (fs::exists(carpeta)) {
        creada.store(plat::TickCount());
        return;
      }
      std::this_thread::yield();
    }
  });
  motor_->SD_Changed(false);
  fin.store(true);
  vigia.join();
  motor_->config->POIs = pois.c_str();
  ASSERT_TRUE(fs::exists(carpeta));
  ASSERT_NE(creada.load(), 0u);
  EXPECT_GE(plat::TickElapsed(inicio, creada.load()), TQuorvGPSEngineInterface::kEsperaTarjetaMs);
  Lineas const vistas = grabacion_.Toma();
  ASSERT_EQ(vistas.size(), 3u);
  std::string const caja = std::string("MessageBox \"") + TIdiomaDefGPS::Texto('H', 235).c_str() + "\"";
  EXPECT_EQ(vistas[0].rfind(caja, 0), 0u) << vistas[0];
  EXPECT_EQ(vistas[2], "Load_Map_Index null 1");
}

}  // namespace
