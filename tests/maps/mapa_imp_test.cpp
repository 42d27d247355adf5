#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/item_xml.h"
#include "engine/elements/balizas.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/facade/version_programa.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "platform/file_system.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tests/maps/catalogos_mapas.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string Texto(DString const& d) { return d.c_str(); }

// A track layer and a relief layer for hypermaps: they only say that they read their file.
class TTrackDoble : public TElementoGPS {
 public:
  explicit TTrackDoble(TElementoGPS* padre) : TElementoGPS(TipoObj_Track, padre) {}
  // Opens nothing and leaves the error text alone, so a hypermap's track entry succeeds without a
  // real track file. The name is kept as a real reader would leave it.
  bool Lee(TStringNomFitx const& nombre, DString&, TMonitorProc*) override {
    nom = nombre;
    return true;
  }
};

// Calibrated like the map beside it, since the hypermap checks every sub-map's calibration.
class TRelieveDoble : public TMapa {
 public:
  explicit TRelieveDoble(TElementoGPS* padre) : TMapa(padre) {}
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override {
    TStringNomFitx mapa(nombre);
    // Replaces only the file part of the name, so utm.imp is looked for in the relief file's own
    // folder.
    mapa.Set_nom_fitx_ext("utm.imp");
    if (!TMapa::Lee(mapa, error, monitor)) return false;
    // Set after the base read, which was given the name of utm.imp; the layer must end up under
    // the relief's own name.
    nom = nombre;
    return true;
  }
};

// Both creators hand a new object to their caller with the map as its parent; nothing in these
// tests deletes it.
TElementoGPS* Crea_Track(TMapa& padre) { return new TTrackDoble(&padre); }
TElementoGPS* Crea_Relieve(TMapa& padre) { return new TRelieveDoble(&padre); }

class MapText : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = quorv_test::Prepara_Mapas();
    // The copy does not descend into folders, and copy_file throws when the target exists. The
    // samples must therefore stay in one flat folder, with no name that Prepara_Mapas has already
    // put in dir.
    for (auto const& e : fs::directory_iterator(std::string(QUORV_FIXTURES_DIR) + "/maps")) {
      fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    }
  }
  std::string Ruta(std::string const& nombre) const { return dir + "/" + nombre; }
  // Ruta gives the plain path for looking at the disk, Nombre the same path in the form the map
  // reader takes.
  TStringNomFitx Nombre(std::string const& nombre) const { return quorv_test::Nombre(Ruta(nombre)); }
  bool Lee(std::string const& nombre, TMapa& mapa, DString& error) const { return mapa.Lee(Nombre(nombre), error, nullptr); }
  std::string dir;
};

// Asks for the point in datum 0, the one utm.imp is read with, so its coordinates come back as the
// file gives them. A failed conversion is reported, but the caller still gets a value and goes on.
TPuntoUTM Utm(TPuntoUnion const& p) {
  TPuntoUTM u;
  EXPECT_TRUE(p.coord.Get_UTM(u, 0));
  return u;
}

// The cases of the map text, one small file each.
TEST_F(MapText, Cases) {
  struct Caso {
    char const* fichero;
    bool correcto;
    // The expected start of the message, since several messages end in a path that depends on the
    // test's folder. When empty, the message must be empty too, even for a file that is refused,
    // as with capas_sin_vectorial.imp. The opposite also occurs: vectorial.imp reads well and
    // still leaves a text.
    std::string error;
    // Further checks on the map, or null when the result and the message are enough. It is called
    // even when the read failed.
    std::function<void(TMapa&)> comprueba;
  };
  // Looked up in the program's texts, so the version case follows their wording.
  std::string const linea_49 = Texto(TIdiomaDefGPS::Texto('E', 49));
  Caso const casos[] = {
      {"utm.imp", true, "",
       [](TMapa& m) {
         // A failed ASSERT in one of these lambdas leaves only the lambda: the loop below still
         // goes on to the next case.
         ASSERT_GE(m.Calibration.Count(), 3);
         // The digits after "P" are no index: P7 came first.
         EXPECT_DOUBLE_EQ(m.Calibration[0].pixel_x, 0.0);
         EXPECT_DOUBLE_EQ(Utm(m.Calibration[0]).x, 400000.0);
         EXPECT_DOUBLE_EQ(Utm(m.Calibration[2]).y, 4599000.0);
         EXPECT_EQ(m.Reload_Time, 2.0);
         EXPECT_EQ(m.Bitmap_Width, 100);
         EXPECT_EQ(m.Transparent_Colour, 255);
         EXPECT_EQ(m.Transparent_Tolerance, 3);
         EXPECT_FLOAT_EQ(m.Max_Zoom, 2.5f);
         // The orientation is held in radians, here a quarter turn, about 1.5708.
         EXPECT_FLOAT_EQ(m.Orientation, static_cast<float>(M_PI / 2));
         EXPECT_EQ(Texto(m.Display_Name), "Shown name");
         EXPECT_EQ(Texto(m.Description), "Test map");
         EXPECT_EQ(m.Projection.Id(), 0);
         EXPECT_EQ(m.Datum, 0);
         EXPECT_EQ(std::string(TStringNomFitx(m.Image_File).nom_fitx_ext()), "img.bmp");
         EXPECT_TRUE(TStringNomFitx(m.Image_File).Path_Absoluto());
       }},
      {"utm_sur.imp", true, "", [](TMapa& m) { EXPECT_DOUBLE_EQ(m.Calibration[0].coord.y, 9999500.0); }},
      {"cuatro_palabras.imp", false, "Error reading calibration point IMP2", nullptr},
      {"esquinas.imp", true, "", [](TMapa& m) {
         EXPECT_EQ(m.Main_Polygon_Bitmap.Count(), 4);
         EXPECT_EQ(m.Polygon_Is_Clip, 0);
       }},
      {"recorte.imp", true, "", [](TMapa& m) {
         // "M4=7" holds one number and is skipped.
         EXPECT_EQ(m.Main_Polygon_Bitmap.Count(), 4);
         EXPECT_EQ(m.Polygon_Is_Clip, 1);
       }},
      {"poligono_coords.imp", true, "", [](TMapa& m) {
         ASSERT_EQ(m.Main_Polygon.puntos.Count(), 4);
         ASSERT_EQ(m.Main_Polygon_Bitmap.Count(), 4);
         // The polygon is present both in coordinates and in image pixels; the pixel form is
         // compared with a tolerance of a thousandth of a pixel.
         EXPECT_NEAR(m.Main_Polygon_Bitmap[0].x, 10.0, 1e-3);
         EXPECT_NEAR(m.Main_Polygon_Bitmap[0].y, 10.0, 1e-3);
       }},
      {"vectorial.imp", true, "Map does not specify a image file name.",
       [](TMapa& m) { EXPECT_EQ(std::string(TStringNomFitx(m.Vector_File).nom_fitx_ext()), "x.mpvf"); }},
      {"menu.imp", false, "Err: <ContextMenu>", nullptr},
      {"version_nueva.imp", false, "m2 " + linea_49, nullptr},
      {"version_actual.imp", true, "", nullptr},
      {"datum_desconocido.imp", false, Texto(Texto_Datum_Desconocido("Nowhere Datum")), nullptr},
      {"proyeccion_coma.imp", true, "", [](TMapa& m) { EXPECT_EQ(m.Projection.Id(), 30); }},
      {"proyeccion_mala.imp", false, "Error reading ECW, projection not accepted: NO SUCH PROJECTION", nullptr},
      {"proyectadas.imp", true, "",
       [](TMapa& m) {
         EXPECT_EQ(m.Projected_Calibration, 1);
         // The projected values have become points that convert to UTM with their zone, which is
         // why the same helper reads them.
         TPuntoUTM const u = Utm(m.Calibration[1]);
         EXPECT_NEAR(u.x, 401000.0, 1e-6);
         EXPECT_NEAR(u.y, 4599000.0, 1e-6);
         EXPECT_EQ(u.zona, 31);
       }},
      {"sub.imp", true, "", [](TMapa& m) { EXPECT_EQ(Texto(m.Display_Name), "Shown name"); }},
      {"sub_propio.imp", false, "Error reading submap: Map file names itself while it is being read: ", nullptr},
      {"bitmapdata.imp", true, "",
       [](TMapa& m) {
         ASSERT_NE(m.Bitmap_Data, nullptr);
         EXPECT_EQ(Texto(m.Bitmap_Data->nombre), "Image");
         EXPECT_EQ(Texto(m.Bitmap_Data->Child_Value("width")), "100");
       }},
      {"bitmapdata_dos.imp", false, "Error reading XML element BitmapData: it must hold exactly one element", nullptr},
      {"hiper_desconocida.imp", false, "Hipermap layer cannot be created: ", nullptr},
      {"hiper_propio.imp", false, "Map file names itself while it is being read: ", nullptr},
      {"capas_sin_vectorial.imp", false, "", nullptr},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.fichero);
    // A new map and a new message for each case, so nothing left by one file can make the next one
    // pass.
    TMapa mapa(nullptr);
    DString error;
    bool const leido = Lee(c.fichero, mapa, error);
    EXPECT_EQ(leido, c.correcto) << error.c_str();
    // Compares only as many characters as the case gives. For sub_propio.imp that stops after
    // "being read: ", before the path. An empty expectation compares "" with "" and proves
    // nothing, so the next check covers it.
    EXPECT_EQ(Texto(error).substr(0, c.error.size()), c.error);
    if (c.error.empty()) {
      EXPECT_TRUE(error.IsEmpty()) << error.c_str();
    }
    if (c.comprueba) c.comprueba(mapa);
  }
}

TEST_F(MapText, FailuresNameTheirFiles) {
  TMapa mapa(nullptr);
  DString error;
  // Here the whole message is compared, path included: the reason given by the inner read must
  // follow the outer prefix.
  EXPECT_FALSE(Lee("sub_falla.imp", mapa, error));
  EXPECT_EQ(Texto(error), std::string("Error reading submap: Cannot open file ") + Nombre("missing.imp").c_str());

  TMapa otro(nullptr);
  // The same DString is used again, so equality also shows that the new message replaces the old
  // one and is not added to it.
  EXPECT_FALSE(Lee("hiper_desconocida.imp", otro, error));
  EXPECT_EQ(Texto(error), std::string("Hipermap layer cannot be created: ") + Nombre("hiper_desconocida.imp").c_str() +
                              " unknown file type: " + Nombre("foto.jpg").c_str());
  // An unknown datum reads on but the file is refused.
  TMapa sin_datum(nullptr);
  EXPECT_FALSE(sin_datum.Read_IMP_File(Nombre("datum_desconocido.imp"), error));
  EXPECT_EQ(sin_datum.Calibration.Count(), 2);
  EXPECT_DOUBLE_EQ(sin_datum.Calibration[1].pixel_x, 100.0);
}

// The same text from memory, the inline image's element read from the buffer's position.
TEST_F(MapText, TextInMemory) {
  TMapa mapa(nullptr);
  DString error;
  // Starts as false, so the true expected below has to come from the call.
  bool limpio = false;
  DString const texto(quorv_test::ReadFileBytes(Ruta("bitmapdata.imp")).c_str());
  // No memoria.imp is written to the folder: the text comes from the buffer, and the name only
  // tells the map what it is called.
  ASSERT_TRUE(mapa.Read_Map_Text_Buffer(Nombre("memoria.imp"), texto, error, limpio)) << error.c_str();
  EXPECT_TRUE(limpio);
  EXPECT_EQ(Texto(mapa.nom), Texto(Nombre("memoria.imp")));
  ASSERT_NE(mapa.Bitmap_Data, nullptr);
  EXPECT_EQ(Texto(mapa.Bitmap_Data->nombre), "Image");
  EXPECT_EQ(mapa.Calibration.Count(), 2);
  // An unreadable projection reads on, not clean.
  TMapa mala(nullptr);
  DString const otro(quorv_test::ReadFileBytes(Ruta("proyeccion_mala.imp")).c_str());
  EXPECT_TRUE(mala.Read_Map_Text_Buffer(Nombre("mala.imp"), otro, error, limpio));
  // The flag was still true from the first read, so this call must have cleared it. The return
  // value alone does not tell a clean text from one with an unreadable projection.
  EXPECT_FALSE(limpio);
}

TEST_F(MapText, ReqVersionAgainstTheProgram) {
  // Fixed to the program's present version, so this number has to change along with it.
  EXPECT_EQ(Version_Number(), 216);
  EXPECT_EQ(Version_Number_Of("3.1"), 310);
  EXPECT_EQ(Version_Number_Of("10.2.3.4"), 102);
}

TEST_F(MapText, NestingIsBounded) {
  // A chain of ten files, each naming the next.
  for (int i = 0; i < 10; ++i) {
    std::string texto = "QuorvGPS MAP File\r\nFile=n" + std::to_string(i + 1) + ".imp\r\n";
    // The last file holds a complete map in place of a link to n10.imp, so depth is the one thing
    // that can stop the chain.
    if (i == 9) texto = quorv_test::ReadFileBytes(Ruta("utm.imp"));
    ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("n" + std::to_string(i) + ".imp"), texto));
  }
  TMapa mapa(nullptr);
  DString error;
  EXPECT_FALSE(Lee("n0.imp", mapa, error));
  EXPECT_NE(Texto(error).find("Map files nested too deep (more than 8 levels): "), std::string::npos) << error.c_str();
  TMapa corto(nullptr);
  // From n3 to n9 there are seven files, within the limit of 8, while starting at n0 takes ten.
  EXPECT_TRUE(Lee("n3.imp", corto, error)) << error.c_str();
}

TEST_F(MapText, HypermapLayers) {
  // The call returns the creator that was installed before, kept here to be put back.
  TCreadorCapaHipermapa const track = Set_Hyper_Layer_Creator(TipoObj_Track, Crea_Track);
  TCreadorCapaHipermapa const relieve = Set_Hyper_Layer_Creator(TipoObj_Relieve, Crea_Relieve);
  TMapa mapa(nullptr);
  DString error;
  // The result is kept and checked only after both creators are restored. An ASSERT placed here
  // would leave the test early with the doubles still installed for the tests that follow.
  bool const leido = Lee("hiper.imp", mapa, error);
  Set_Hyper_Layer_Creator(TipoObj_Track, track);
  Set_Hyper_Layer_Creator(TipoObj_Relieve, relieve);
  ASSERT_TRUE(leido) << error.c_str();
  ASSERT_NE(mapa.Hyper_Layers, nullptr);
  // Layers that are maps go to sub_mapas, the others to capas. The relief double derives from
  // TMapa, so it is found among the sub-maps and not beside the track.
  VectorP<TMapa>& sub = mapa.Hyper_Layers->sub_mapas;
  VectorP<TElementoGPS>& capas = mapa.Hyper_Layers->capas;
  ASSERT_EQ(sub.Count(), 2);
  ASSERT_EQ(capas.Count(), 2);
  EXPECT_EQ(Texto(sub[0].Display_Name), "Shown name");
  EXPECT_FLOAT_EQ(sub[0].Max_Zoom, 5.0f);
  EXPECT_FLOAT_EQ(sub[0].Min_Zoom, 0.5f);
  // The flags are bit masks, so each is tested against zero: the first sub-map is hidden and
  // read-only, the second visible.
  EXPECT_EQ(sub[0].flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_NE(sub[0].flags & TElementoGPS::kFlagSoloLectura, 0u);
  EXPECT_NE(dynamic_cast<TRelieveDoble*>(&sub[1]), nullptr);
  EXPECT_NE(sub[1].flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_EQ(capas[0].Tipo_Obj(), TipoObj_Balizas);
  EXPECT_EQ(static_cast<TBalizas&>(capas[0]).Numero(), 1);
  EXPECT_NE(dynamic_cast<TTrackDoble*>(&capas[1]), nullptr);
  EXPECT_NE(capas[1].flags & TElementoGPS::kFlagSoloLectura, 0u);

  // The system's own creator makes a track, which reads no track file of this kind: the layer fails
  // with the track's own reason, not as a file of unknown type.
  TMapa con_track(nullptr);
  EXPECT_FALSE(Lee("hiper.imp", con_track, error));
  EXPECT_EQ(Texto(error).find(" unknown file type: "), std::string::npos) << error.c_str();
  EXPECT_FALSE(error.IsEmpty());
}

TEST_F(MapText, LayerStylesGoToTheVectorMap) {
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee("capas.imp", mapa, error)) << error.c_str();
  ASSERT_NE(mapa.Vector_Map, nullptr);
  TCapasPolilineas* estilos = mapa.Vector_Map->Get_Layer_Styles(0);
  ASSERT_NE(estilos, nullptr);
  ASSERT_EQ(estilos->capas.Count(), 2);
  // The styles must also keep the order of the file, Roads before Rivers.
  EXPECT_EQ(Texto(estilos->capas[0].nom), "Roads");
  EXPECT_EQ(Texto(estilos->capas[1].nom), "Rivers");
}

TEST_F(MapText, OlderLineFormat) {
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee("antiguo.imp", mapa, error)) << error.c_str();
  EXPECT_EQ(mapa.Bitmap_Width, 100);
  EXPECT_EQ(mapa.Bitmap_Height, 100);
  EXPECT_EQ(mapa.Datum, 0);
  EXPECT_EQ(mapa.Projection.Id(), 0);
  EXPECT_EQ(mapa.Bits_Per_Pixel, 8);
  ASSERT_EQ(mapa.Calibration.Count(), 3);
  EXPECT_DOUBLE_EQ(mapa.Calibration[1].pixel_x, 100.0);
  EXPECT_DOUBLE_EQ(mapa.Calibration[1].pixel_y, 0.0);
  EXPECT_EQ(Utm(mapa.Calibration[2]).zona, 31);
  EXPECT_EQ(std::string(TStringNomFitx(mapa.Image_File).nom_fitx_ext()), "img.bmp");

  // Without the projection line the map is UTM in the first point's zone; the second takes it too.
  TMapa utm(nullptr);
  ASSERT_TRUE(Lee("antiguo_utm.imp", utm, error)) << error.c_str();
  EXPECT_EQ(utm.Projection.Id(), 0);
  // The zone number sits in the low byte, with the band letter above it as in ('T' << 8) | 31, so
  // the mask leaves 31.
  EXPECT_EQ(utm.Projection.Get_Zone() & 0xFF, 31);
  ASSERT_EQ(utm.Calibration.Count(), 2);
  EXPECT_EQ(Utm(utm.Calibration[1]).zona, 31);
  EXPECT_DOUBLE_EQ(Utm(utm.Calibration[1]).y, 4599000.0);

  struct Caso {
    char const* fichero;
    std::string error;
  };
  for (Caso const& c : {Caso{"antiguo_sin_imagen.imp", "Map does not specify a image file name."},
                        Caso{"antiguo_formato3.imp", "m1 " + Texto(TIdiomaDefGPS::Texto('E', 49))},
                        Caso{"antiguo_sin_datum.imp", Texto(TIdiomaDefGPS::Texto('E', 56))}}) {
    TMapa m(nullptr);
    EXPECT_FALSE(Lee(c.fichero, m, error)) << c.fichero;
    // The whole message must match here, not just its start.
    EXPECT_EQ(Texto(error), c.error) << c.fichero;
  }
  // A point list longer than the file.
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      Ruta("largo.imp"), "img.bmp\n0\n0\n400000\n4600000\n100\n100\n401000\n4599000\nx\n100\n100\n31T\nx\n0\n0,UTM,31,N,\n"
                         "31T\n1\n900\n0\n0\n400000\n4600000\n31T\n"));
  TMapa largo(nullptr);
  EXPECT_FALSE(Lee("largo.imp", largo, error));
  // After the 900 come the lines of one point and then the text ends. The read must be refused,
  // not return a map with the points found so far.
  EXPECT_EQ(Texto(error), "Error reading calibration point IMP2");
}

// ---- Saving ----

class MapSave : public MapText {
 protected:
  // Saved and read back.
  void Vuelta(TMapa& mapa, TMapa& leido, std::string const& nombre = "salida.imp") {
    DString error;
    // A failed ASSERT in this helper returns to the calling test, which then continues.
    ASSERT_TRUE(mapa.GravateComo(Nombre(nombre), error, nullptr, nullptr)) << error.c_str();
    std::string const bytes = quorv_test::ReadFileBytes(Ruta(nombre));
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the file begins with the header line.
    EXPECT_EQ(bytes.rfind("QuorvGPS MAP File\r\n", 0), 0u);
    for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1)) {
      // Every line feed must follow a carriage return. One at position 0 has nothing before it,
      // and this check keeps p - 1 from wrapping round.
      ASSERT_GT(p, 0u);
      ASSERT_EQ(bytes[p - 1], '\r') << "line end at " << p;
    }
    // Read into a second map, so a value the writer left out cannot be hidden by the one still in
    // memory.
    ASSERT_TRUE(leido.Lee(Nombre(nombre), error, nullptr)) << error.c_str() << "\n" << bytes;
  }
  static void Igual_Calibracion(TMapa const& a, TMapa const& b) {
    ASSERT_EQ(a.Calibration.Count(), b.Calibration.Count());
    for (int32_t i = 0; i < a.Calibration.Count(); ++i) {
      // The text has four decimals for pixels, so rounding moves a value by at most 0.00005,
      // within this tolerance.
      EXPECT_NEAR(a.Calibration[i].pixel_x, b.Calibration[i].pixel_x, 1e-4);
      EXPECT_NEAR(a.Calibration[i].pixel_y, b.Calibration[i].pixel_y, 1e-4);
      TPuntoGrados ga(0, 0), gb(0, 0);
      // Each point is taken in degrees in its own map's datum, so points stored in different forms
      // can be compared. A tolerance of 1e-7 degree is about one centimetre on the ground.
      ASSERT_TRUE(a.Calibration[i].coord.Get_Grados(ga, a.Datum));
      ASSERT_TRUE(b.Calibration[i].coord.Get_Grados(gb, b.Datum));
      EXPECT_NEAR(ga.lon, gb.lon, 1e-7);
      EXPECT_NEAR(ga.lat, gb.lat, 1e-7);
    }
  }
};

TEST_F(MapSave, RoundTrips) {
  for (char const* fichero : {"utm.imp", "utm_sur.imp", "esquinas.imp", "poligono_coords.imp", "proyectadas.imp",
                              "tm_proyectadas.imp", "proyeccion_coma.imp"}) {
    SCOPED_TRACE(fichero);
    TMapa mapa(nullptr), leido(nullptr);
    DString error;
    ASSERT_TRUE(Lee(fichero, mapa, error)) << error.c_str();
    // These fields are set in memory to uncommon values, so a default after rereading would not
    // pass for the saved one.
    mapa.Calibration_Offset = vector2D(12.5, -3.25);
    mapa.Min_Zoom = 0.1234f;
    mapa.Max_Zoom = 7.8765f;
    mapa.Remote = 1;
    mapa.Memory_Use = 123456;
    mapa.Orientation_Half_Range = 0.5f;
    Vuelta(mapa, leido);
    Igual_Calibracion(mapa, leido);
    EXPECT_EQ(leido.Calibration[0].coord.Tipo(), mapa.Calibration[0].coord.Tipo());
    EXPECT_EQ(leido.Projection.Id(), mapa.Projection.Id());
    EXPECT_EQ(leido.Datum, mapa.Datum);
    // Projected points of a UTM or geographic map go back as what they were turned into; those of
    // another projection as their projected values.
    if (mapa.Calibration[0].coord.Tipo() > 1) {
      EXPECT_EQ(leido.Projected_Calibration, mapa.Projected_Calibration);
    }
    EXPECT_EQ(leido.Bitmap_Width, mapa.Bitmap_Width);
    EXPECT_EQ(leido.Bitmap_Height, mapa.Bitmap_Height);
    EXPECT_EQ(leido.Bits_Per_Pixel, mapa.Bits_Per_Pixel);
    EXPECT_EQ(Texto(leido.Image_File), Texto(mapa.Image_File));
    EXPECT_EQ(leido.Kind, mapa.Kind);
    EXPECT_EQ(leido.Transparent_Colour, mapa.Transparent_Colour);
    EXPECT_EQ(leido.Transparent_Tolerance, mapa.Transparent_Tolerance);
    EXPECT_EQ(leido.Reload_Time, mapa.Reload_Time);
    EXPECT_NEAR(leido.Max_Zoom, 7.8765f, 0.0005);
    // The tolerance leaves room for three decimals: 0.1234 may come back as 0.123, which is 0.0004
    // away.
    EXPECT_NEAR(leido.Min_Zoom, 0.1234f, 0.0005);
    EXPECT_NEAR(leido.Calibration_Offset.x, 12.5, 1e-8);
    EXPECT_NEAR(leido.Calibration_Offset.y, -3.25, 1e-8);
    EXPECT_EQ(Texto(leido.Display_Name), Texto(mapa.Display_Name));
    EXPECT_EQ(Texto(leido.Description), Texto(mapa.Description));
    EXPECT_NEAR(leido.Orientation, mapa.Orientation, 1e-6);
    EXPECT_NEAR(leido.Orientation_Half_Range, 0.5f, 1e-6);
    EXPECT_EQ(leido.Remote, 1);
    EXPECT_EQ(leido.Memory_Use, 123456);
    EXPECT_EQ(leido.Polygon_Is_Clip, mapa.Polygon_Is_Clip);
    // The counts must agree before the loop uses one index on both polygons.
    ASSERT_EQ(leido.Main_Polygon_Bitmap.Count(), mapa.Main_Polygon_Bitmap.Count());
    for (int32_t i = 0; i < mapa.Main_Polygon_Bitmap.Count(); ++i) {
      EXPECT_NEAR(leido.Main_Polygon_Bitmap[i].x, mapa.Main_Polygon_Bitmap[i].x, 1e-3);
      EXPECT_NEAR(leido.Main_Polygon_Bitmap[i].y, mapa.Main_Polygon_Bitmap[i].y, 1e-3);
    }
    // These two look at the map that was saved, not the one read back: after a good save it counts
    // as unmodified and carries the new name.
    EXPECT_FALSE(mapa.Modificado());
    EXPECT_EQ(Texto(mapa.nom), Texto(Nombre("salida.imp")));
  }
}

// Points are written as the file gave them, in the map's datum, whatever datum is configured.
TEST_F(MapSave, OtherConfiguredDatumReadsBackInPlace) {
  // The configured datum is global, so it is saved here and put back before any ASSERT of this
  // test can return.
  int32_t const antes = *Coord_Settings().datum;
  *Coord_Settings().datum = Datums_Engine().Find_Datum("European 1950");
  TMapa mapa(nullptr);
  DString error;
  bool const leido_ok = Lee("utm.imp", mapa, error);
  TMapa leido(nullptr);
  // The save and the reread both have to run under the other datum. If a check inside fails,
  // control still returns here and the setting is restored.
  if (leido_ok) Vuelta(mapa, leido);
  *Coord_Settings().datum = antes;
  ASSERT_TRUE(leido_ok) << error.c_str();
  Igual_Calibracion(mapa, leido);
  EXPECT_EQ(leido.Datum, 0);
  EXPECT_NEAR(Utm(leido.Calibration[0]).x, 400000.0, 1e-6);
  std::string const bytes = quorv_test::ReadFileBytes(Ruta("salida.imp"));
  EXPECT_NE(bytes.find("P0=0.0000,0.0000,31T,400000.000,4600000.000\r\n"), std::string::npos) << bytes;
  // The image path is absolute in memory, but the file holds only the bare name for an image in
  // the same folder.
  EXPECT_NE(bytes.find("Bitmap=img.bmp\r\n"), std::string::npos) << bytes;
}

// A map showing a vector map writes the vector map's projection, scale and icon folder.
TEST_F(MapSave, TextOfAMapWithAVectorMap) {
  class TConEscala : public quorv_test::TMapaVectorialDoble {
   public:
    using TMapaVectorialDoble::TMapaVectorialDoble;
    // Returning true says that the vector map has a scale; the 2.5 must then appear as
    // "ScaleMpix=2.500000".
    bool Has_Own_Scale(float& metros) override {
      metros = 2.5f;
      return true;
    }
    // Only the last part of this path is expected in the text, as "PoiImages=symbols".
    char const* GetPathIcons() override { return "C:\\maps\\symbols"; }
  };
  TMapa mapa(nullptr);
  auto* vectorial = new TConEscala(&mapa);
  vectorial->proyeccion.Create_TM(9.0);
  mapa.Vector_Map = vectorial;
  mapa.Vector_File = Nombre("x.mpvf");
  mapa.nom = Nombre("v.imp");
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre("v.imp"), FZKV_WRITE | FZKV_BINARY));
  // The text writer is called directly on an open file, without going through GravateComo.
  ASSERT_TRUE(mapa.Write_Map_Text(f, 0));
  // Closed before the file is read back, so that no text is still waiting in a buffer.
  ASSERT_TRUE(f.Cierra());
  std::string const texto = quorv_test::ReadFileBytes(Ruta("v.imp"));
  DString definicion;
  vectorial->proyeccion.Write_Definition(definicion);
  for (std::string const& linea : {std::string("Projection=") + definicion.c_str(), std::string("VectorMap=x.mpvf"),
                                   std::string("ScaleMpix=2.500000"), std::string("PoiImages=symbols")}) {
    // Looking for the line ends on both sides makes the whole line match; a longer value with the
    // same beginning would not do.
    EXPECT_NE(texto.find("\r\n" + linea + "\r\n"), std::string::npos) << linea << "\n" << texto;
  }
  // The map has no polygon, so nothing about one may be written.
  EXPECT_EQ(texto.find("MainPolygonBitmap"), std::string::npos);
}

TEST_F(MapSave, RefusalsLeaveTheTargetAlone) {
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee("utm.imp", mapa, error)) << error.c_str();
  // A marker: if a refused save had opened or emptied the target first, it would no longer read
  // "old".
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("antes.imp"), "old"));
  EXPECT_TRUE(mapa.GravateComo(Nombre("minusculas.imp"), error, nullptr, nullptr)) << error.c_str();
  EXPECT_FALSE(mapa.GravateComo(Nombre("otro.map"), error, nullptr, nullptr));
  EXPECT_EQ(Texto(error), Texto(TIdiomaDefGPS::Texto('K', 50)));
  EXPECT_FALSE(fs::exists(Ruta("otro.map")));

  TMapa hiper(nullptr);
  ASSERT_TRUE(Lee("sub.imp", hiper, error));
  hiper.Hyper_Layers = new THyperMapLayers;
  EXPECT_FALSE(hiper.GravateComo(Nombre("antes.imp"), error, nullptr, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  TMapa en_linea(nullptr);
  ASSERT_TRUE(Lee("bitmapdata.imp", en_linea, error)) << error.c_str();
  EXPECT_FALSE(en_linea.GravateComo(Nombre("antes.imp"), error, nullptr, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(quorv_test::ReadFileBytes(Ruta("antes.imp")), "old");

  TMapa vectorial(nullptr);
  ASSERT_TRUE(Lee("capas.imp", vectorial, error));
  // Emptied first because this refusal, unlike those above, is expected to leave no message; an
  // old text would spoil the check.
  error.Empty();
  EXPECT_FALSE(vectorial.GravateComo(Nombre("antes.imp"), error, nullptr, nullptr));
  EXPECT_TRUE(error.IsEmpty());
  EXPECT_EQ(quorv_test::ReadFileBytes(Ruta("antes.imp")), "old");
}

TEST_F(MapSave, FailedWritesKeepTheOldFileAndName) {
  // The rename fault makes the save fail only if the new text is written to another file and then
  // renamed over the target, which is how the old content can survive.
  for (plat::FileFault fallo : {plat::FileFault::kWrite, plat::FileFault::kRename}) {
    SCOPED_TRACE(fallo == plat::FileFault::kWrite ? "write" : "rename");
    TMapa mapa(nullptr);
    DString error;
    ASSERT_TRUE(Lee("utm.imp", mapa, error)) << error.c_str();
    ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("antes.imp"), "old"));
    // Marked as modified beforehand, so the last check can show that a failed save does not clear
    // the mark.
    mapa.TeModifique();
    TStringNomFitx const nombre = mapa.nom;
    plat::ArmFileFault(fallo, 1);
    EXPECT_FALSE(mapa.GravateComo(Nombre("antes.imp"), error, nullptr, nullptr));
    // Set back to 0 straight after the save, so that no later file work meets the fault.
    plat::ArmFileFault(fallo, 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(quorv_test::ReadFileBytes(Ruta("antes.imp")), "old");
    EXPECT_EQ(Texto(mapa.nom), Texto(nombre));
    EXPECT_TRUE(mapa.Modificado());
  }
}

// ---- Dispatch ----

TEST_F(MapText, DispatchByExtension) {
  DString error;
  TMapa mayusculas(nullptr);
  fs::copy_file(Ruta("utm.imp"), Ruta("X.IMP"));
  EXPECT_TRUE(Lee("X.IMP", mayusculas, error)) << error.c_str();
  TMapa antiguo(nullptr);
  // The older line format has the same extension, so the reader must tell the two apart by their
  // content.
  fs::copy_file(Ruta("antiguo.imp"), Ruta("A.IMP"));
  EXPECT_TRUE(Lee("A.IMP", antiguo, error)) << error.c_str();

  fs::create_directory(Ruta("X.hmap"));
  fs::copy_file(Ruta("utm.imp"), Ruta("X.hmap/mainfile.imp"));
  TMapa hmap(nullptr);
  ASSERT_TRUE(Lee("X.hmap", hmap, error)) << error.c_str();
  DString nombre;
  // utm.imp gives the map a name to show; with that emptied, the name comes from the folder,
  // "X.hmap", although nom points to the file inside it.
  hmap.Display_Name.Empty();
  hmap.Nom__Elemento(nombre);
  EXPECT_EQ(Texto(nombre), "X.hmap");
  EXPECT_EQ(Texto(hmap.nom), Texto(Nombre("X.hmap/mainfile.imp")));

  // A "mainfile.imp" that names its own folder.
  fs::create_directory(Ruta("Y.hmap"));
  // The link goes up one level and back into the same folder, so following it leads to this file
  // again.
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("Y.hmap/mainfile.imp"), "QuorvGPS MAP File\r\nFile=..\\Y.hmap\r\n"));
  TMapa bucle(nullptr);
  EXPECT_FALSE(Lee("Y.hmap", bucle, error));
  // Either guard may stop the loop first, the one for a file naming itself or the depth limit, so
  // both messages are accepted.
  EXPECT_TRUE(Texto(error).find("names itself") != std::string::npos ||
              Texto(error).find("nested too deep") != std::string::npos)
      << error.c_str();
}

TEST_F(MapText, OwnRasterFileWithMapText) {
  // Needs ImageMagick's convert on the path; the BMP3 prefix selects version 3 of the BMP format.
  ASSERT_TRUE(quorv_test::RunCommand("convert -size 100x100 xc:red BMP3:" + Ruta("img.bmp")) == 0);
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("texto.imp"),
                                         "QuorvGPS MAP File\r\n<Header>\r\nProjection=1\r\nCoordinates=1\r\nDatum=WGS 84\r\n"
                                         "</Header>\r\n<Map>\r\nBitmapWidth=100\r\nBitmapHeight=100\r\n</Map>\r\n"
                                         "<Calibration>\r\nP0=0,0,A,2,42\r\nP1=100,100,A,3,41\r\n</Calibration>\r\n"));
  ASSERT_EQ(quorv_test::RunCommand(std::string(QUORV_BIN_DIR) + "/make_rmap " + Ruta("img.bmp") + " " + Ruta("m.rmap") +
                                   " --extra-file " + Ruta("texto.imp")),
            0);
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee("m.rmap", mapa, error)) << error.c_str();
  EXPECT_EQ(Texto(mapa.nom), Texto(Nombre("m.rmap")));
  // The container holds both the text and the pixels, so the map's own name and its image name are
  // the same file.
  EXPECT_EQ(Texto(mapa.Image_File), Texto(Nombre("m.rmap")));
  ASSERT_EQ(mapa.Calibration.Count(), 2);
  vector3D p;
  ASSERT_TRUE(mapa.Pixel_To_Projected(vector2D(50, 50), p));
  // Pixel (50, 50) is halfway between the two points: longitude 2 + 0.5 = 2.5 and latitude 42 -
  // 0.5 = 41.5, since latitude falls as the rows go down.
  EXPECT_NEAR(p.x, 2.5, 1e-9);
  EXPECT_NEAR(p.y, 41.5, 1e-9);
}

TEST_F(MapText, PluginCalibrations) {
  struct Descarga {
    // Runs however the test ends, an early ASSERT included. Being declared before the maps, this
    // object is destroyed after them, so the plugin list is reset only when they are gone.
    ~Descarga() { TListaMapasPlugIn::Global().Reset(); }
  } descarga;
  DString error;
  ASSERT_EQ(TListaMapasPlugIn::Global().Load_PlugIn(quorv_test::Copia_PlugIn("cal", dir), error), 0) << error.c_str();
  // The content does not matter here: both files hold "x", and the different results come with
  // their names.
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("m_maptext.cal"), "x"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("m_badproj.cal"), "x"));
  TMapa mapa(nullptr);
  ASSERT_TRUE(Lee("m_maptext.cal", mapa, error)) << error.c_str();
  EXPECT_EQ(Texto(mapa.nom), Texto(Nombre("m_maptext.cal")));
  EXPECT_EQ(mapa.Calibration.Count(), 2);
  EXPECT_EQ(mapa.Projection.Id(), 1);
  TMapa mala(nullptr);
  // An unreadable projection lets the text reader go on with its clean flag false, but through the
  // plugin the same kind of problem refuses the map with a message.
  EXPECT_FALSE(Lee("m_badproj.cal", mala, error));
  EXPECT_EQ(Texto(error), Texto(TIdiomaDefGPS::Texto('K', 76)));
}

}  // namespace
