/*
 * Drives a plug-in library through TListaMapasPlugIn and checks what the host hands back: handles,
 * bitmaps, error texts, log lines and files on disk. The fixture copies the "ok" variant into a
 * temporary folder and loads it; the name a test then opens chooses how the plug-in behaves, so a
 * case is mostly a file name and its expected outcome. Raster tests follow the order open, read
 * zone, close with one handle, and the list, folder and options are shared within a test. Option
 * parsing and bitmap creation are tested without a plug-in.
 */
#include "engine/maps/plugin_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"

using quorv_test::Copia_PlugIn;
using quorv_test::Interno;
using quorv_test::NewTempSubdir;

namespace {

// The test plug-in loaded into a list of its own; it answers by the name of the file it opens.
class PlugInCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    carpeta_ = NewTempSubdir("calls");
    DString error;
    ASSERT_EQ(lista_.Load_PlugIn(Copia_PlugIn("ok", carpeta_), error), 0) << error.c_str();
  }

  // Builds the state the tests treat as closed: zeroed fields, the structure's own size, and
  // plugin_index -1. Close_Raster brings the index back to the same -1, and a refused open leaves
  // it there, which is how the tests tell an open handle from a closed one.
  TPlugInRasterHandle Handle() {
    TPlugInRasterHandle h{};
    h.size = sizeof h;
    h.plugin_index = -1;
    return h;
  }

  // Opens "<carpeta>/<nombre>"; the handle is closed by the test.
  bool Abre(TPlugInRasterHandle& h, std::string const& nombre, DString& error) {
    // The last argument, 99, is the caller's own value; the first test reads it back from
    // h.user_value. opciones_ is shared by the opens of a test, so what one open writes there,
    // such as bomba, can be read afterwards.
    return lista_.Open_Raster(Interno(carpeta_ + "/" + nombre).c_str(), &h, opciones_, error, 99);
  }

  std::string Temporal() { return plat::SystemName(lista_.plugins[0].carpeta_temporal.Nombre_Sistema().c_str()); }

  std::string carpeta_;
  TListaMapasPlugIn lista_;
  TPlugInRasterOptions opciones_;
};

}  // namespace

TEST_F(PlugInCalls, ZoneFilledThroughTheEnginesBitmap) {
  TPlugInRasterHandle h = Handle();
  DString error;
  ASSERT_TRUE(Abre(h, "fill.tst", error)) << error.c_str();
  EXPECT_EQ(h.plugin_index, 0);
  EXPECT_EQ(h.width, 100);
  EXPECT_EQ(h.user_value, 99);
  EXPECT_EQ(h.plugin_list, &lista_);
  EXPECT_EQ(h.option_callback, nullptr);
  EXPECT_EQ(h.host_callback(&h, 1, 2), 0);
  TDibIG dib;
  int32_t ancho = 4, alto = 4;
  double resolucion = 0;
  // Starts as true so that the false expected below proves that Read_Zone wrote it; with no cache
  // name given there is nowhere to move an answer to.
  bool movido = true;
  ASSERT_TRUE(lista_.Read_Zone(&h, 10, 20, 30, 40, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido))
      << error.c_str();
  EXPECT_FALSE(movido);
  EXPECT_EQ(resolucion, 2.0);
  ASSERT_EQ(dib.Width(), 4);
  ASSERT_EQ(dib.Height(), -4);
  TColorIG c = dib.GetPixel(1, 2);
  EXPECT_EQ(c.Blue(), 15);
  EXPECT_EQ(c.Green(), 30);
  EXPECT_EQ(c.Red(), 7);
  lista_.Close_Raster(&h);
  EXPECT_EQ(h.plugin_index, -1);
  // A closed handle reads nothing.
  EXPECT_FALSE(lista_.Read_Zone(&h, 0, 0, 1, 1, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido));
}

TEST_F(PlugInCalls, AnswerFilesAreReadTurnedAndMovedOrDeleted) {
  std::string const cache = NewTempSubdir("cache");
  struct Caso {
    char const* nombre;
    bool con_cache;
    int alto;
  };
  // The image loader gives top-down rows whatever the file holds.
  for (Caso c : {Caso{"answerfile.tst", true, -2}, Caso{"answerfile_flip.tst", false, -2}}) {
    TPlugInRasterHandle h = Handle();
    DString error;
    ASSERT_TRUE(Abre(h, c.nombre, error));
    TDibIG dib;
    int32_t ancho = 2, alto = 2;
    double resolucion = 0;
    bool movido = false;
    DString nom_cache = Interno(cache + "/cell_3.tile");
    ASSERT_TRUE(lista_.Read_Zone(&h, 0, 0, 2, 2, &ancho, &alto, dib, nullptr, error, resolucion,
                                 c.con_cache ? nom_cache.c_str() : nullptr, movido))
        << c.nombre << " " << error.c_str();
    EXPECT_EQ(dib.Width(), 2);
    EXPECT_EQ(dib.Height(), c.alto) << c.nombre;
    // In memory order: a bottom-up image starts with its bottom row (blue, green).
    int const fila_azul = c.alto > 0 ? 0 : 1;
    EXPECT_EQ(dib.GetPixel(0, fila_azul).Blue(), 255) << c.nombre;
    EXPECT_EQ(dib.GetPixel(0, 1 - fila_azul).Red(), 255) << c.nombre;
    EXPECT_EQ(movido, c.con_cache) << nom_cache.c_str();
    if (c.con_cache) {
      // The name passed in ended in .tile, but the file is found as cell_3.bmp: the moved file
      // keeps the extension of the answer, zone.bmp, and takes the folder and base name from the
      // cache name.
      EXPECT_TRUE(std::filesystem::exists(cache + "/cell_3.bmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(Temporal() + "/zone.bmp")) << c.nombre;
    lista_.Close_Raster(&h);
  }
}

TEST_F(PlugInCalls, EmptyZoneIsLightGrey) {
  TPlugInRasterHandle h = Handle();
  DString error;
  ASSERT_TRUE(Abre(h, "empty.tst", error));
  TDibIG dib;
  int32_t ancho = 50, alto = 40;
  double resolucion = 0;
  bool movido = false;
  ASSERT_TRUE(lista_.Read_Zone(&h, 0, 0, 50, 40, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido));
  EXPECT_EQ(ancho, 16);
  EXPECT_EQ(alto, -16);
  EXPECT_EQ(dib.Width(), 16);
  EXPECT_EQ(dib.Height(), -16);
  EXPECT_EQ(dib.Bits_Per_Pixel(), 16);
  EXPECT_EQ(dib.GetPixelFormat(), 565);
  TColorIG gris;
  // The bitmap holds 16 bits per pixel, so a grey can lose its low bits on the way in. The
  // expected colour takes the same trip through 565 and back; comparing with F_LtGray directly
  // could fail from rounding alone.
  gris.Lee16bits_565(TColoresIG::F_LtGray().Col16bits_565());
  EXPECT_EQ(dib.GetPixel(15, 15).color, gris.color);
  EXPECT_EQ(resolucion, 3.5);
  lista_.Close_Raster(&h);
}

TEST_F(PlugInCalls, RefusedAndFailedAnswers) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta_ + "/outside.tst", "keep me"));
  struct Caso {
    char const* nombre;
    char const* error;  // the beginning of the error text
  };
  for (Caso c : {Caso{"html.tst", "html error: ?tle>502 Bad Gateway from the tile serve"},
                 Caso{"outside.tst", "Plug-in answer file outside its temporary folder: "},
                 Caso{"unterminated.tst", "Plug-in answer file name is not terminated"},
                 Caso{"failzone.tst", "zone failed"}, Caso{"throwzone.tst", "Exception in AbreZona"},
                 Caso{"huge.tst", ""}, Caso{"nobitmap.tst", "The plug-in made no zone bitmap"}}) {
    TPlugInRasterHandle h = Handle();
    DString error;
    ASSERT_TRUE(Abre(h, c.nombre, error)) << c.nombre;
    TDibIG dib;
    int32_t ancho = 8, alto = 8;
    double resolucion = 0;
    bool movido = false;
    EXPECT_FALSE(lista_.Read_Zone(&h, 0, 0, 8, 8, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido))
        << c.nombre;
    // rfind with position 0 can match only at the start, so this is a prefix test: a case gives
    // the fixed part of the message and leaves out a variable tail such as a path.
    EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << c.nombre << ": " << error.c_str();
    lista_.Close_Raster(&h);
  }
  // The server page is deleted; a file outside the plug-in's folder is left alone.
  EXPECT_FALSE(std::filesystem::exists(Temporal() + "/zone.png"));
  EXPECT_EQ(quorv_test::ReadFileBytes(carpeta_ + "/outside.tst"), "keep me");
  // The control byte inside the 40 bytes became "?".
  TPlugInRasterHandle h = Handle();
  DString error;
  ASSERT_TRUE(Abre(h, "html.tst", error));
  TDibIG dib;
  int32_t ancho = 8, alto = 8;
  double resolucion = 0;
  bool movido = false;
  lista_.Read_Zone(&h, 0, 0, 8, 8, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido);
  // The loop compared only the beginning; equality here also proves where the text stops. After
  // "html error: " come exactly 40 characters, from "?tle>" to "serve", and nothing of the page
  // past that point is shown.
  EXPECT_EQ(error, "html error: ?tle>502 Bad Gateway from the tile serve");
  lista_.Close_Raster(&h);
}

TEST_F(PlugInCalls, OpenFailuresAndExceptions) {
  struct Caso {
    char const* nombre;
    char const* error;
  };
  for (Caso c : {Caso{"failopen.tst", "cannot open"}, Caso{"throwopen.tst", "Exception in QuorvPlugIn_Abre_Raster"},
                 Caso{"x.unknown", "There is No plugIn for this extension"}}) {
    TPlugInRasterHandle h = Handle();
    DString error;
    EXPECT_FALSE(Abre(h, c.nombre, error)) << c.nombre;
    EXPECT_EQ(error, c.error) << c.nombre;
    EXPECT_EQ(h.plugin_index, -1);
  }
  // A throwing close still closes the handle.
  TPlugInRasterHandle h = Handle();
  DString error;
  ASSERT_TRUE(Abre(h, "throwclose.tst", error));
  lista_.Close_Raster(&h);
  EXPECT_EQ(h.plugin_index, -1);
  // Memory block names reach the plug-in only while registered.
  EXPECT_FALSE(lista_.Open_Raster("rmap:4096,100.tst", &h, opciones_, error, 0));
  EXPECT_EQ(error, "Not a registered memory block: rmap:4096,100.tst");
  char bloque[16] = {};
  TBloqueRmap registrado(bloque, sizeof bloque, "tst");
  EXPECT_TRUE(lista_.Open_Raster(registrado.Nombre().c_str(), &h, opciones_, error, 0)) << error.c_str();
  lista_.Close_Raster(&h);
}

TEST_F(PlugInCalls, FailingZonesAreLoggedUntilTheTwentieth) {
  std::string const log_path = carpeta_ + "/zones.log";
  TRegistra registro(Interno(log_path).c_str(), true, true, true, true);
  TRegistra* anterior = TRegistra::Comun();
  TRegistra::Set_Comun(&registro);
  int32_t const antes = TListaMapasPlugIn::Fallos_Zona();
  TPlugInRasterHandle h = Handle();
  DString error;
  ASSERT_TRUE(Abre(h, "failzone.tst", error));
  for (int i = 0; i < 25; ++i) {
    TDibIG dib;
    int32_t ancho = 8, alto = 8;
    double resolucion = 0;
    bool movido = false;
    EXPECT_FALSE(lista_.Read_Zone(&h, 0, 0, 8, 8, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido));
  }
  lista_.Close_Raster(&h);
  // The log in common use is put back before registro, a local, is destroyed; otherwise the common
  // pointer would be left on a dead object.
  TRegistra::Set_Comun(anterior);
  EXPECT_EQ(TListaMapasPlugIn::Fallos_Zona(), antes + 25);
  int esperadas = 0;
  // Counts which of the 25 failures have a running number below 20. The counter is static and may
  // carry failures from earlier tests: starting from 0, numbers 1 to 25 give 19 lines; starting
  // from 6, numbers 7 to 31 give 13; starting from 19 or more, none.
  for (int n = antes + 1; n <= antes + 25; ++n) esperadas += n < 20 ? 1 : 0;
  std::istringstream lineas(quorv_test::ReadFileBytes(log_path));
  int escritas = 0;
  for (std::string linea; std::getline(lineas, linea);) escritas += linea.find("zone failed") != std::string::npos;
  EXPECT_EQ(escritas, esperadas);
}

TEST_F(PlugInCalls, BombaTakesThePlugInOutOfServiceAndKeepsItsFile) {
  TPlugInRasterHandle abierto = Handle();
  DString error;
  ASSERT_TRUE(Abre(abierto, "fill.tst", error));
  TPlugInRasterHandle h = Handle();
  // Old text is put in so that the empty error below proves that the call cleared it: a bomba open
  // fails without a message, and opciones_.bomba is what tells the caller.
  error = "stale";
  EXPECT_FALSE(Abre(h, "bomba.tst", error));
  EXPECT_TRUE(error.IsEmpty());
  EXPECT_EQ(h.plugin_index, -1);
  EXPECT_TRUE(opciones_.bomba);
  ASSERT_EQ(lista_.plugins.Count(), 1);
  EXPECT_TRUE(lista_.plugins[0].fuera_de_servicio);
  // Being out of service is a mark on the entry and not an unload: the library stays loaded, the
  // entry stays in the list and the file stays on disk, while lookups by extension and by GPS
  // protocol no longer find it.
  EXPECT_NE(lista_.plugins[0].libreria, nullptr);
  EXPECT_TRUE(std::filesystem::exists(carpeta_ + "/QuorvPlugIn_Test_ok.so"));
  EXPECT_EQ(lista_.Find_Raster_Type(TStringNomFitx("a.tst")), -1);
  EXPECT_EQ(lista_.Find_GPS_Protocol("myrcv"), nullptr);
  // The handle opened before keeps its index but is served no more.
  TDibIG dib;
  int32_t ancho = 4, alto = 4;
  double resolucion = 0;
  bool movido = false;
  EXPECT_EQ(abierto.plugin_index, 0);
  EXPECT_FALSE(lista_.Read_Zone(&abierto, 0, 0, 4, 4, &ancho, &alto, dib, nullptr, error, resolucion, nullptr, movido));
  lista_.Close_Raster(&abierto);
  EXPECT_EQ(abierto.plugin_index, -1);
}

TEST(PlugInRasterOptions, ParseTable) {
  TPlugInRasterOptions o;
  // What the text exercises: names are case-sensitive, so CACHE_IT=1 leaves cache_it false; a line
  // without an equals sign is passed over; of two concurrent lines the later 3 wins; 123456789 is
  // cut to its first eight hex digits, 0x12345678; a switch given 7 counts as true; and the last
  // line counts without a line end.
  o.Parse("cache_quality=0.75\r\nlayer_scales=1,2.5,10\r\nCACHE_IT=1\r\nno equals\r\nconcurrent=2\r\nconcurrent=3\r\n"
          "palette=ff0000,00FF00,123456789\r\nbarritas=0\r\ncache_multithread=7\r\ncache_dx=256");
  EXPECT_EQ(o.cache_quality, 0.75);
  ASSERT_EQ(o.layer_scales.Count(), 3);
  EXPECT_EQ(o.layer_scales[1], 2.5);
  EXPECT_EQ(o.layer_scales[2], 10.0);
  EXPECT_FALSE(o.cache_it);
  EXPECT_EQ(o.concurrent, 3);
  ASSERT_EQ(o.num_palette, 3);
  EXPECT_EQ(o.palette[0], 0xff0000u);
  EXPECT_EQ(o.palette[1], 0x00ff00u);
  EXPECT_EQ(o.palette[2], 0x12345678u);
  EXPECT_FALSE(o.barritas);
  EXPECT_TRUE(o.cache_multithread);
  EXPECT_EQ(o.cache_dx, 256);
  EXPECT_TRUE(o.constant_palete);
  // An empty text changes nothing; any other empties the layer scales first.
  o.Parse("");
  EXPECT_EQ(o.layer_scales.Count(), 3);
  o.Parse("reload=1");
  EXPECT_EQ(o.layer_scales.Count(), 0);
  EXPECT_TRUE(o.reload);
}

TEST_F(PlugInCalls, LocationTexts) {
  TPlugInRasterHandle h = Handle();
  DString error;
  ASSERT_TRUE(Abre(h, "loc.tst", error));
  struct Caso {
    double lon, lat;
    bool resultado;
    std::string texto;
  };
  // A false answer still fills texto, which then carries the error instead of a location. The
  // 1000-character answer checks that a long text arrives whole, and location_value must be null
  // after the call so that the handle keeps no pointer to the text.
  for (Caso const& c : {Caso{2.0, 41.5, true, "at 10 2.000 41.500"}, Caso{-120.0, 0.0, false, "Err1 far away"},
                        Caso{120.0, 0.0, false, "Err2 T-PlugIn::Coords_a_Geocode"},
                        Caso{0.0, 85.0, true, std::string(1000, 'x')}}) {
    TPuntoCoord p;
    p.Set_Grados(TPuntoGrados(c.lon, c.lat));
    DString texto;
    EXPECT_EQ(lista_.Get_Location_Text(&h, p, texto), c.resultado) << c.lon;
    EXPECT_EQ(std::string(texto.c_str()), c.texto) << c.lon;
    EXPECT_EQ(h.location_value, nullptr);
  }
  lista_.Close_Raster(&h);
  DString texto;
  EXPECT_FALSE(lista_.Get_Location_Text(&h, TPuntoCoord(), texto));
  EXPECT_FALSE(lista_.Get_Location_Text(nullptr, TPuntoCoord(), texto));
}

TEST_F(PlugInCalls, CalibrationTexts) {
  // Set before the names and texts are made, because the expected string is UTF-8: the accented e
  // that Windows-1252 stores as the single byte E9 has to arrive as the two bytes C3 A9.
  quorv_test::DefaultCodepage utf8(65001);
  DString cal, error;
  DString const nombre = Interno(carpeta_ + "/m.tcal");
  ASSERT_TRUE(lista_.Read_Calibration(nombre.c_str(), cal, error)) << error.c_str();
  // The plug-in's Windows-1252 text arrives in the process code page, with the file as a system path.
  EXPECT_EQ(std::string(cal.c_str()), "Caf\xc3\xa9 " + carpeta_ + "/m.tcal");
  struct Caso {
    char const* nombre;
    char const* error;
  };
  for (Caso c : {Caso{"m_fail.tcal", "Error in QuorvPlugIn_Lee_Calibracion"}, Caso{"m_failmsg.tcal", "bad calibration"},
                 Caso{"m_throw.tcal", "Exception in QuorvPlugIn_Lee_Calibracion"},
                 Caso{"m.none", "There is No plugIn for this extension"},
                 Caso{"rmap:1,2.tcal", "Not a registered memory block: rmap:1,2.tcal"}}) {
    DString texto, e;
    std::string const n = std::string(c.nombre).rfind("rmap:", 0) == 0 ? c.nombre : Interno(carpeta_ + "/" + c.nombre).c_str();
    EXPECT_FALSE(lista_.Read_Calibration(n.c_str(), texto, e)) << c.nombre;
    EXPECT_EQ(e, c.error) << c.nombre;
  }
  // A raster type serves calibrations too.
  EXPECT_TRUE(lista_.Read_Calibration(Interno(carpeta_ + "/m.tst").c_str(), cal, error));
}

namespace {
int g_recibidos = 0;
// Called by the plug-in for a waypoint. It counts the waypoint only when its size field matches
// the host's structure and the latitude is the expected 42.0, so a layout mismatch shows up as a
// count of 0. The answer is 1 when the reception record has the right size.
int32_t Recibe(TPlugInWaypointReception* r, TPlugInWaypoint const* dato) {
  if (dato->size == static_cast<int32_t>(sizeof *dato) && dato->latitude == 42.0) ++g_recibidos;
  return r->size == sizeof *r ? 1 : 0;
}
}  // namespace

TEST_F(PlugInCalls, WaypointsPreferTheReceptionRecord) {
  TPlugInWaypointReception recepcion{};
  recepcion.size = sizeof recepcion;
  recepcion.add = Recibe;
  g_recibidos = 0;
  DString texto("old"), error;
  ASSERT_TRUE(lista_.Read_Waypoints(Interno(carpeta_ + "/w.twpt").c_str(), texto, error, &recepcion));
  EXPECT_EQ(g_recibidos, 1);
  EXPECT_TRUE(texto.IsEmpty());
  EXPECT_FALSE(lista_.Read_Waypoints("w.none", texto, error, &recepcion));
  EXPECT_EQ(error, "There is No plugIn for this extension");

  TListaMapasPlugIn solo_texto;
  // This variant answers with text although the same record is offered, so a caller has to be
  // ready for both results. It goes into a list of its own, where the "ok" variant cannot claim
  // .twpt first.
  ASSERT_EQ(solo_texto.Load_PlugIn(Copia_PlugIn("wptstext", carpeta_), error), 0);
  ASSERT_TRUE(solo_texto.Read_Waypoints(Interno(carpeta_ + "/w.twpt").c_str(), texto, error, &recepcion));
  EXPECT_EQ(texto, "W1,1.5,2.5");
  EXPECT_FALSE(solo_texto.Read_Waypoints(Interno(carpeta_ + "/fail.twpt").c_str(), texto, error, &recepcion));
  EXPECT_EQ(error, "no waypoints");
}

TEST_F(PlugInCalls, GpsWrappers) {
  TFormatMapaPlugIn& p = lista_.plugins[0];
  DString texto, error;
  TPlugInGPSConnection conexion{};
  TPlugInGPSCapabilities capacidades{};
  EXPECT_EQ(p.GPS_GetVersion(&conexion, texto, error), 1);
  EXPECT_EQ(texto, "version=Test 1\r\nSN=123");
  EXPECT_EQ(p.GPS_GetVersion(nullptr, texto, error), 0);
  EXPECT_EQ(error, "no connection");
  EXPECT_EQ(p.GPS_Open("myrcv", &conexion, error), 0);
  EXPECT_EQ(error, "Exception in QuorvPlugIn_GPS_Open");
  // Entries the plug-in does not export answer 0 without a call.
  EXPECT_EQ(p.GPS_GetProtocolData("myrcv", &capacidades), 0);
  EXPECT_EQ(p.GPS_Download_Data(&conexion, 0, nullptr, nullptr, error), 0);
  EXPECT_EQ(error, "QuorvPlugIn_GPS_Download_Data not present");
  EXPECT_EQ(p.GPS_Save_Data_Open(&conexion, "n", nullptr, error), 0);
  EXPECT_EQ(p.GPS_Save_Data_NewPoint(&conexion, nullptr, nullptr, nullptr, error), 0);
  EXPECT_EQ(p.GPS_Save_Data_Close(&conexion, nullptr), 0);
  EXPECT_EQ(p.GPS_Delete_Data(&conexion, -1, nullptr, error), 0);
  EXPECT_EQ(p.GPS_GetRealTimeData(&conexion, texto, 0, error), 0);
  p.GPS_Close(&conexion);

  // The monitor follows the host monitor.
  TMonitorProc monitor;
  EXPECT_EQ(p.GPS_GetTrackList(&conexion, nullptr, &monitor, error), 1);
  EXPECT_EQ(monitor.GetTotal(), 4);
  EXPECT_EQ(monitor.GetNpasos(), 1);
  // Cancelling on the host side has to reach the plug-in through the monitor it was given: the
  // same call that answered 1 now answers 0. A null monitor is accepted and the call runs through.
  monitor.Cancelar();
  EXPECT_EQ(p.GPS_GetTrackList(&conexion, nullptr, &monitor, error), 0);
  EXPECT_EQ(p.GPS_GetTrackList(&conexion, nullptr, nullptr, error), 1);
}

TEST(PlugInCreateBitmap, SizesTheBitmapRefusesGiveNoPixels) {
  TDibIG dib;
  TPlugInZoneRequest r{};
  r.size = sizeof r;
  r.target = &dib;
  r.width = 5;
  r.height = -3;
  r.bits_per_pixel = 16;
  ASSERT_EQ(Plugin_Create_Bitmap(&r), 1);
  EXPECT_EQ(r.pixel_format, 565);
  EXPECT_EQ(r.pixels, dib.GetBits());
  EXPECT_EQ(r.row_bytes, dib.LineSizeBytes());
  uint32_t const paleta[16] = {0xff0000};
  r.bits_per_pixel = 4;
  r.palette = paleta;
  ASSERT_EQ(Plugin_Create_Bitmap(&r), 1);
  EXPECT_EQ(dib.GetNumColorsPallete(), 16);
  r.width = 0;
  // pixels still held the address from the call before; it has to be null after a refusal, or a
  // plug-in could go on writing into the old bitmap.
  EXPECT_EQ(Plugin_Create_Bitmap(&r), 0);
  EXPECT_EQ(r.pixels, nullptr);
  // 2^30 by 2^30 pixels at 3 bytes come to 3 * 2^60 bytes, whose low 32 bits are zero. Size
  // arithmetic done in 32 bits would see 0, which makes this a check on overflow as well as on
  // size.
  r.width = 1 << 30;
  r.height = 1 << 30;
  r.bits_per_pixel = 24;
  EXPECT_EQ(Plugin_Create_Bitmap(&r), 0);
  EXPECT_EQ(r.pixels, nullptr);
}
