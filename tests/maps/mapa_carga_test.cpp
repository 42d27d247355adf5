/*
 * Checks how a TMapa gets its picture: from a bitmap file, a raster of the program's own format, a
 * hypermap's sub-maps, an inline tile description or a vector map. Tests name files in the
 * fixture's folder, call one of the map's loading methods and compare the result, the error text
 * and the map's fields. The vector tests put Crea in place of the engine's creator of vector maps,
 * so a load builds a double. They steer it through two globals: g_prepara must be set before the
 * load, as it runs while the double is made, and g_ultimo is read afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/geo/datum.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tools/writer/rmap_writer.h"

namespace {

using mapa_test::Bmp;
using mapa_test::Texto;
using quorv_test::Nombre;
using quorv_test::TMapaVectorialDoble;

uint32_t Gris(int, int) { return 0x808080; }

// Builds the expected message from the same language table, with defecto as its fallback, so the
// comparisons do not depend on a literal wording. The format must take exactly one string: 'K' 26
// with "absent.bmp" gives "Error loading absent.bmp" when the fallback is used.
std::string Formato(char letra, int linea, char const* defecto, char const* argumento) {
  DString t;
  t.Dsprintf(TIdiomaDefGPS::Formato(letra, linea, "s", defecto), argumento);
  return t.c_str();
}

class CargaMapa : public mapa_test::MapaTest {
 protected:
  // A map built in code whose file lies in the test folder and whose image is the named file.
  void Con_Imagen(TMapa& m, std::string const& imagen) {
    // None of these tests writes m.imp. The name matters for its folder, against which relative
    // image names are resolved.
    m.nom = Nombre(dir + "/m.imp");
    m.Image_File = Nombre(dir + "/" + imagen);
  }
};

TEST_F(CargaMapa, NoImageLoadsNothingAndNoVisibleHides) {
  TMapa m(nullptr);
  Con_Imagen(m, "absent.bmp");
  // A marker value: the load with /noimage must succeed without touching it, although the file
  // does not exist, and the real load below must replace it.
  m.Load_Time.Set_Unix_Seconds(1000.0);
  DString error;
  bool falta = true;
  EXPECT_TRUE(m.Load_Image(1, error, &falta, 0, nullptr, "/x /noimage"));
  EXPECT_EQ(m.Load_Time.Unix_Seconds(), 1000.0);
  EXPECT_EQ(m.Image, nullptr);

  Escribe("img.bmp", Bmp(20, 10, Gris));
  Con_Imagen(m, "img.bmp");
  // The map is made visible first, so that the cleared flag after the load can only come from
  // /novisible.
  m.Modifica_Visible(true);
  ASSERT_TRUE(m.Load_Image(4, error, &falta, 0, nullptr, "/novisible")) << Texto(error);
  EXPECT_NE(m.Image, nullptr);
  EXPECT_EQ(m.Image->Width(), 20);
  EXPECT_NE(m.Load_Time.Unix_Seconds(), 1000.0);
  EXPECT_EQ(m.flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_EQ(m.Loaded_Flag4, 1);
  EXPECT_FALSE(falta);
}

TEST_F(CargaMapa, ImageFileFailures) {
  Escribe("broken.bmp", "BM this is no bitmap");
  Escribe("x.png", "\x89PNG not read");
  Escribe("x.jpg", "not a jpeg");
  struct Caso {
    char const* imagen;
    bool falta;
    std::string error;
  };
  // Rows with falta true have no folder to look in and expect the "cannot open" text; in the
  // others the folder exists, so the failure is one of reading, even for absent.bmp, which was
  // never written.
  Caso const casos[] = {
      // Neither the file nor its folder: the caller may offer to look for it.
      {"nowhere/x.bmp", true, Formato('E', 50, "Cannot open file %s", Nombre(dir + "/nowhere/x.bmp").c_str())},
      {"nowhere/y.bmp", true, Formato('E', 50, "Cannot open file %s", "nowhere\\y.bmp")},
      // The folder is there: the file counts as present and its reading fails.
      {"absent.bmp", false, Formato('K', 26, "Error loading %s", "absent.bmp")},
      {"x.png", false, Texto(TIdiomaDefGPS::Texto('K', 138))},
      {"x.jpg", false, Texto(TIdiomaDefGPS::Texto('K', 138))},
      {"broken.bmp", false, Formato('K', 26, "Error loading %s", "broken.bmp")},
  };
  for (Caso const& c : casos) {
    TMapa m(nullptr);
    Con_Imagen(m, c.imagen);
    // The map's own folder is where a missing image is looked for.
    if (c.falta) m.nom = Nombre(dir + "/nowhere/m.imp");
    // Con_Imagen stores a full path, so the relative name is put in by hand. The expected message
    // repeats this name as given, not the resolved path.
    if (std::string(c.imagen) == "nowhere/y.bmp") m.Image_File = "nowhere\\y.bmp";
    DString error;
    // Starts as the opposite of the expected value, so a load that leaves the flag alone fails the
    // check.
    bool falta = !c.falta;
    EXPECT_FALSE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << c.imagen;
    EXPECT_EQ(falta, c.falta) << c.imagen;
    // A reader's failure adds a blank and the reader's own text.
    EXPECT_EQ(Texto(error).substr(0, c.error.size()), c.error) << c.imagen;
    // Picks the rows whose expected text starts with "Error" and whose file is not reported
    // missing. "Error loading absent.bmp" has 24 characters, so the message must have at least 26:
    // the text, the blank and something from the reader.
    if (c.error.rfind("Error", 0) == 0 && !c.falta) {
      EXPECT_GT(Texto(error).size(), c.error.size() + 1) << c.imagen;
    }
    EXPECT_EQ(m.Image, nullptr) << c.imagen;
    EXPECT_EQ(m.Drawn_Image, nullptr) << c.imagen;
  }
}

TEST_F(CargaMapa, WithAMonitorTheImageIsAlsoTheDrawnImage) {
  Escribe("img.bmp", Bmp(8, 8, Gris));
  TMapa m(nullptr);
  Con_Imagen(m, "img.bmp");
  TMonitorProc monitor;
  DString error;
  bool falta = false;
  ASSERT_TRUE(m.Load_Image_File(1, error, 0, &falta, &monitor, nullptr)) << Texto(error);
  EXPECT_NE(m.Image, nullptr);
  EXPECT_EQ(m.Drawn_Image, static_cast<TDibIG*>(m.Image));
  EXPECT_NE(Texto(monitor.texto_proceso).find("img.bmp"), std::string::npos);
  // Without a monitor only the image is set; the drawing decides what it draws.
  ASSERT_TRUE(m.Load_Image_File(1, error, 0, &falta, nullptr, nullptr)) << Texto(error);
  EXPECT_NE(m.Image, nullptr);
  // The first load had set this pointer, so null here shows that a load without a monitor also
  // clears an earlier drawn image.
  EXPECT_EQ(m.Drawn_Image, nullptr);
}

TEST_F(CargaMapa, AnOwnRasterBehindACachedViewerStartsItsProgress) {
  TRmapOpciones o;
  TRmapFichero f;
  std::string e;
  // Build_Rmap fills f, which Write_Rmap_File then stores, so the order matters. The picture is
  // empty because the test looks only at how it is loaded.
  ASSERT_TRUE(Build_Rmap(TRmapImagen::Vacia(1300, 1200, 24, false, {}), o, f, e)) << e;
  ASSERT_TRUE(Write_Rmap_File(f, dir + "/big.rmap", e)) << e;
  TMapa m(nullptr);
  Con_Imagen(m, "big.rmap");
  DString error;
  bool falta = false;
  ASSERT_TRUE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  ASSERT_NE(m.Image, nullptr);
  EXPECT_TRUE(m.Image->EsDinamico());
  EXPECT_FLOAT_EQ(m.Load_Progress, 0.0001f);
}

TEST_F(CargaMapa, HypermapCalibratesOverItsSubMaps) {
  TMapa h(nullptr);
  h.nom = Nombre(dir + "/h.imp");
  h.Hyper_Layers = new THyperMapLayers;
  auto* a = new TMapa(&h);
  auto* b = new TMapa(&h);
  h.Hyper_Layers->sub_mapas.Insert(a);
  h.Hyper_Layers->sub_mapas.Insert(b);
  // At 10 m per pixel a covers x 400000 to 401000 and y 4699000 to 4700000. At 20 m, b covers x
  // 401000 to 403000 and y 4698000 to 4699000. They touch at one corner, and their union is 3000 m
  // wide and 2000 m high.
  ASSERT_TRUE(Lee_Mapa(*a, "a", 100, 100, 400000, 4700000, 10.0, Gris));
  ASSERT_TRUE(Lee_Mapa(*b, "b", 100, 50, 401000, 4699000, 20.0, Gris));
  DString error;
  bool falta = true;
  ASSERT_TRUE(h.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  EXPECT_NE(a->Image, nullptr);
  EXPECT_NE(b->Image, nullptr);
  EXPECT_EQ(h.Blank, 0);
  EXPECT_TRUE(h.Projection == a->Projection);
  EXPECT_GT(h.Bitmap_Width, 0);
  EXPECT_LE(h.Bitmap_Width, 10000);
  EXPECT_LE(h.Bitmap_Height, 10000);
  // The hypermap's calibration spans the union of both extents, corner to corner.
  TRectCoord union_ab;
  ASSERT_TRUE(a->Incre_Extremos(union_ab));
  ASSERT_TRUE(b->Incre_Extremos(union_ab));
  vector2D p;
  // Pixel rows grow downwards, so the south-west corner falls on x 0 and y Bitmap_Height, and the
  // north-east one on x Bitmap_Width and y 0.
  ASSERT_TRUE(h.Coord_To_Pixel(union_ab.Corner_SW(), p));
  EXPECT_NEAR(p.x, 0.0, 1.0);
  EXPECT_NEAR(p.y, h.Bitmap_Height, 1.0);
  ASSERT_TRUE(h.Coord_To_Pixel(union_ab.Corner_NE(), p));
  EXPECT_NEAR(p.x, h.Bitmap_Width, 1.0);
  EXPECT_NEAR(p.y, 0.0, 1.0);

  // A sub-map without its image fails the hypermap, which then does not report a missing file.
  std::filesystem::remove(dir + "/b.bmp");
  falta = true;
  // The sub-maps were loaded successfully before, yet the call must fail: a hypermap's load goes
  // back to the files and does not settle for the earlier result.
  EXPECT_FALSE(h.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  EXPECT_FALSE(falta);
}

// A small tiled raster described inline: its tiles are looked for only when drawn.
std::string Descripcion() {
  // The raster is 256 x 128 pixels in tiles of 64 x 64, which makes 4 columns by 2 rows. The test
  // writes no tile file, so a successful load shows that none is needed yet.
  return "<rtile><QuorvGPSRasterTiled><pixelstotx>256</pixelstotx><pixelstoty>128</pixelstoty><level><nlevel>0"
         "</nlevel><filetilex>64</filetilex><filetiley>64</filetiley><tilex>64</tilex><tiley>64</tiley><filename>"
         "t_%02d_%02d.rmap</filename><txyorder>1</txyorder><tx0>0</tx0><ty0>0</ty0><dtx>1</dtx><dty>1</dty></level>"
         "</QuorvGPSRasterTiled></rtile>";
}

TEST_F(CargaMapa, InlineDescriptionLoadsAgainAfterItsImageWasFreed) {
  TMapa m(nullptr);
  m.nom = Nombre(dir + "/m.imp");
  m.Bitmap_Data_Text = Descripcion().c_str();
  DString error;
  bool falta = false;
  // The second round only works if the first left the text whole and no parsed Bitmap_Data behind,
  // because the text is what the image is made from again.
  for (int vez = 0; vez < 2; ++vez) {
    ASSERT_TRUE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << vez << ": " << Texto(error);
    ASSERT_NE(m.Image, nullptr) << vez;
    EXPECT_EQ(m.Image->Width(), 256) << vez;
    EXPECT_TRUE(m.Image->EsDinamico()) << vez;
    EXPECT_EQ(m.Bitmap_Data, nullptr) << vez;
    EXPECT_EQ(Texto(m.Bitmap_Data_Text), Descripcion()) << vez;
    // What the loaded-map set does when it frees the image.
    delete m.Image;
    // Drawn_Image may be the very object held by Image, so both pointers must be cleared after the
    // delete or the next load would find a dangling one.
    m.Image = nullptr;
    m.Drawn_Image = nullptr;
  }
  // A description that does not parse fails with the XML reader's text and loads no image.
  m.Bitmap_Data_Text = "<rtile><QuorvGPSRasterTiled>";
  // Emptied so that any text found afterwards comes from the failed parse.
  error.Empty();
  EXPECT_FALSE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(m.Image, nullptr);
  // One that parses but describes no raster frees what it made.
  m.Bitmap_Data_Text = "<other/>";
  EXPECT_FALSE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  EXPECT_EQ(m.Image, nullptr);
}

TEST_F(CargaMapa, LoadFullReadsTheMapAndItsImage) {
  Escribe("f.bmp", Bmp(30, 20, Gris));
  // The .map names its image without a folder, so Load_Full has to find f.bmp beside the map file.
  std::string const m = Escribe("f.map", mapa_test::Ozi_Utm("f.bmp", 30, 20, 400000, 4700000, 1.0));
  TMapa mapa(nullptr);
  ASSERT_TRUE(mapa.Load_Full(Nombre(m), 1));
  ASSERT_NE(mapa.Image, nullptr);
  EXPECT_EQ(mapa.Image->Width(), 30);
  EXPECT_EQ(mapa.Bitmap_Width, 30);
  TMapa sin(nullptr);
  EXPECT_FALSE(sin.Load_Full(Nombre(dir + "/none.map"), 1));
}

TEST_F(CargaMapa, ResolveFile) {
  // The content is irrelevant: resolving looks at whether the file exists and does not read it.
  Escribe("here.bmp", "x");
  TMapa m(nullptr);
  m.nom = Nombre(dir + "/m.imp");
  // An absolute name that exists is taken as it is; one that does not is looked for beside the map.
  EXPECT_EQ(Texto(m.Resolve_File(Nombre(dir + "/here.bmp"))), Texto(Nombre(dir + "/here.bmp")));
  // The absolute name loses its folder, while the relative one below keeps "sub". Neither file
  // exists, so the answer is where the file should lie and no proof that it is there.
  EXPECT_EQ(Texto(m.Resolve_File("\\elsewhere\\there.bmp")), Texto(Nombre(dir + "/there.bmp")));
  EXPECT_EQ(Texto(m.Resolve_File("sub\\there.bmp")), Texto(Nombre(dir + "/sub/there.bmp")));
}

// ---- Vector data ----

// A double that says which style file it was given and answers a minimum scale.
class DobleConEstilos : public TMapaVectorialDoble {
 public:
  using TMapaVectorialDoble::TMapaVectorialDoble;
  // The name is recorded before the outcome is decided, so a test can see which file was tried
  // even when the styles fail. A non-empty error_estilos is both the message and the reason for
  // the failure.
  bool Load_Layer_Styles(TStringNomFitx const& nombre, DString& error) override {
    estilo_leido = nombre.c_str();
    if (!error_estilos.empty()) error = error_estilos.c_str();
    return error_estilos.empty();
  }
  float Get_Min_Scale() override { return 12.5f; }
  // With acepta_datum false the double keeps its own datum, which lets a test reach the error for
  // a vector map that cannot be converted.
  bool Change_Datum(int32_t nuevo) override {
    if (!acepta_datum) return false;
    return TMapaVectorialDoble::Change_Datum(nuevo);
  }
  bool Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* m, TPolilineaCoords* borde,
                     bool catalogo) override {
    monitor = m;
    return TMapaVectorialDoble::Open_Map_File(nombre, error, m, borde, catalogo);
  }
  // Stays empty when no style file was handed over, which is what the case without files expects.
  std::string estilo_leido;
  std::string error_estilos;
  bool acepta_datum = true;
  TMonitorProc* monitor = nullptr;
};

DobleConEstilos* g_ultimo = nullptr;
// Set by each test before its double is made.
void (*g_prepara)(DobleConEstilos&) = nullptr;

// The double is prepared before it is returned, since the engine may ask for its extent, datum or
// kind straight after. The caller receives the pointer; g_ultimo is just a second view of it and
// is used only while the test's map is alive.
TMapaVectorialBase* Crea(TMapa& mapa) {
  g_ultimo = new DobleConEstilos(&mapa);
  if (g_prepara != nullptr) g_prepara(*g_ultimo);
  return g_ultimo;
}

class DatosVectoriales : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    // The creator is shared by the whole process, so the earlier one is kept and put back in
    // TearDown; otherwise later tests would get doubles.
    anterior_ = Set_Vector_Map_Creator(Crea);
    g_prepara = nullptr;
    g_ultimo = nullptr;
  }
  void TearDown() override {
    Set_Vector_Map_Creator(anterior_);
    g_prepara = nullptr;
  }
  TCreadorMapaVectorial anterior_ = nullptr;
};

// The double's extent: a square of about 1 km near 42.5 N 1.5 E.
void Con_Extension(DobleConEstilos& d) {
  // a is the south-west corner and b the north-east one. A hundredth of a degree is about 1.11 km
  // in latitude and, at 42.5 N, about 0.82 km in longitude.
  TPuntoCoord a, b;
  a.Set_Grados(TPuntoGrados(1.50, 42.50));
  b.Set_Grados(TPuntoGrados(1.51, 42.51));
  d.extension = TRectCoord(a, b);
  d.metros_por_pixel = 2.0f;
  d.proyeccion.Create(1);
}

TEST_F(DatosVectoriales, TheMapDatumMustBeTheConfiguredOne) {
  // Datum 1 is used below, so the catalogue needs at least two entries.
  ASSERT_GT(Datums_Engine().Count(), 1);
  TMapa m(nullptr);
  m.nom = Nombre(dir + "/m.imp");
  m.Vector_File = "v.mpvf";
  m.Datum = 1;
  DString error;
  bool falta = false;
  EXPECT_FALSE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  DString nombre;
  Datums_Engine().Datum_Name(nombre, 1);
  // With an empty name the comparison below would pass without showing that the message names the
  // datum.
  ASSERT_FALSE(nombre.IsEmpty());
  EXPECT_EQ(Texto(error), Texto(TIdiomaDefGPS::Texto('K', 200)) + ": " + Texto(nombre));
  EXPECT_EQ(m.Vector_Map, nullptr);
}

TEST_F(DatosVectoriales, StyleFileBesideTheMapElseDefaultElseTheProgramFolder) {
  std::string const propio = dir + "/m.qlay";
  std::string const defecto = dir + "/default.qlay";
  std::string const programa = quorv_test::TempDir() + "/default.qlay";
  struct Caso {
    std::vector<std::string> ficheros;
    std::string esperado;
  };
  // The cases drop the preferred file one at a time, so each expected path is the best one left:
  // beside the map by its own name, then default.qlay there, then the one in the program folder.
  Caso const casos[] = {
      {{propio, defecto, programa}, propio},
      {{defecto, programa}, defecto},
      {{programa}, programa},
      {{}, ""},
  };
  for (Caso const& c : casos) {
    // Files left by the case before would win over those of this one, so the three are removed
    // first.
    for (auto const& f : {propio, defecto, programa}) std::filesystem::remove(f);
    // Escribe takes names relative to the test folder, so the program folder's file is passed as a
    // relative path too.
    for (auto const& f : c.ficheros) Escribe(std::filesystem::path(f).lexically_relative(dir).string(), "x");
    TMapa m(nullptr);
    m.nom = Nombre(dir + "/m.imp");
    m.Vector_File = "v.mpvf";
    DString error;
    TMonitorProc monitor;
    ASSERT_TRUE(m.Load_Vector_Data(1, error, 0, &monitor, false)) << Texto(error);
    ASSERT_NE(g_ultimo, nullptr);
    EXPECT_EQ(g_ultimo->estilo_leido, c.esperado.empty() ? "" : Texto(Nombre(c.esperado)));
    // The double answers 12.5 in every case, so -1 without a style file shows that this load takes
    // the scale only once styles have been read.
    EXPECT_FLOAT_EQ(m.Max_Zoom, c.esperado.empty() ? -1.0f : 12.5f);
    // The slow process reaches the same result.
    TMapa n(nullptr);
    n.nom = Nombre(dir + "/m.imp");
    n.Vector_File = "v.mpvf";
    ASSERT_TRUE(n.Load_Vector_Data(1, error, 0, nullptr, false)) << Texto(error);
    EXPECT_EQ(g_ultimo->estilo_leido, c.esperado.empty() ? "" : Texto(Nombre(c.esperado)));
  }
  std::filesystem::remove(programa);
  // A style file that fails with a message fails the load with it.
  Escribe("m.qlay", "x");
  // The lambda captures nothing, as it must to convert to the plain function pointer g_prepara.
  g_prepara = [](DobleConEstilos& d) { d.error_estilos = "bad styles"; };
  TMapa m(nullptr);
  m.nom = Nombre(dir + "/m.imp");
  m.Vector_File = "v.mpvf";
  DString error;
  TMonitorProc monitor;
  EXPECT_FALSE(m.Load_Vector_Data(1, error, 0, &monitor, false));
  EXPECT_EQ(Texto(error), "bad styles");
}

TEST_F(DatosVectoriales, AMapThatNeedsAFrameMustGetOne) {
  g_prepara = [](DobleConEstilos& d) { d.necesita_marco = 1; };
  TMapa m(nullptr);
  m.nom = Nombre(dir + "/m.imp");
  m.Vector_File = "v.mpvf";
  DString error;
  bool falta = false;
  EXPECT_FALSE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  EXPECT_EQ(Texto(error), "Error, the vector map has no elements");
  // Without elements required the same map loads.
  TMonitorProc monitor;
  // The last argument, false, is what lifts the demand for elements; the double still wants a
  // frame and still has no extent.
  EXPECT_TRUE(m.Load_Vector_Data(1, error, 0, &monitor, false)) << Texto(error);
  // With an extent the frame is made.
  g_prepara = [](DobleConEstilos& d) {
    d.necesita_marco = 1;
    Con_Extension(d);
  };
  TMapa n(nullptr);
  n.nom = Nombre(dir + "/n.imp");
  n.Vector_File = "v.mpvf";
  ASSERT_TRUE(n.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  EXPECT_GT(n.Bitmap_Width, 0);
}

TEST_F(DatosVectoriales, OpenVectorFile) {
  // Only the program's own vector formats get a vector map.
  {
    TMapa m(nullptr);
    DString error;
    // The extension differs from the accepted .mpvf by one letter, and the message gives the file
    // name without its folder.
    EXPECT_FALSE(m.Open_Vector_File(Nombre(dir + "/x.mpv"), error, nullptr));
    EXPECT_EQ(Texto(error), "Format not supported: x.mpv");
    // The same through the reader dispatch.
    EXPECT_FALSE(m.Lee(Nombre(dir + "/x.mpv"), error, nullptr));
    EXPECT_EQ(Texto(error), "Format not supported: x.mpv");
  }
  g_prepara = [](DobleConEstilos& d) {
    Con_Extension(d);
    d.tipo_mapa = 0x10;
    d.atributo = 7;
    d.nombre_mapa = "Andorra roads";
  };
  {
    TMapa m(nullptr);
    DString error;
    TMonitorProc monitor;
    ASSERT_TRUE(m.Open_Vector_File(Nombre(dir + "/x.mpvf"), error, &monitor)) << Texto(error);
    EXPECT_EQ(g_ultimo->monitor, &monitor);
    EXPECT_EQ(m.Kind & 0x10, 0x10u);
    EXPECT_EQ(m.Vector_Attribute, 7);
    EXPECT_EQ(Texto(m.Description), "Andorra roads");
    EXPECT_EQ(Texto(m.nom), Texto(Nombre(dir + "/x.mpvf")));
    EXPECT_EQ(Texto(m.Vector_File), Texto(Nombre(dir + "/x.mpvf")));
    // The scale arrives here although this test writes no style file, unlike in Load_Vector_Data
    // above.
    EXPECT_FLOAT_EQ(m.Max_Zoom, 12.5f);
  }
  {
    // Through the dispatch the element's flag 1 is set for these files.
    TMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Lee(Nombre(dir + "/x.vmap"), error, nullptr)) << Texto(error);
    EXPECT_NE(m.flags & TElementoGPS::kFlagVacio, 0u);
  }
  // A datum the vector map cannot leave.
  g_prepara = [](DobleConEstilos& d) {
    Con_Extension(d);
    d.datum = 1;
    d.acepta_datum = false;
  };
  {
    TMapa m(nullptr);
    DString error;
    EXPECT_FALSE(m.Open_Vector_File(Nombre(dir + "/x.mpvf"), error, nullptr));
    DString nombre;
    Datums_Engine().Datum_Name(nombre, 1);
    EXPECT_EQ(Texto(error), Texto(TIdiomaDefGPS::Texto('K', 200)) + ": " + Texto(nombre));
  }
  // Without an extent there is no frame.
  g_prepara = nullptr;
  {
    TMapa m(nullptr);
    DString error;
    // The double opens well but has no extent, so the failure comes from making the frame and has
    // its own text, different from the one Load_Image gives.
    EXPECT_FALSE(m.Open_Vector_File(Nombre(dir + "/x.mpvf"), error, nullptr));
    EXPECT_EQ(Texto(error), "Error 1 opening the MPV file");
  }
  // A failed opening takes the vector map away.
  g_prepara = [](DobleConEstilos& d) { d.abre = false; };
  {
    TMapa m(nullptr);
    DString error;
    EXPECT_FALSE(m.Open_Vector_File(Nombre(dir + "/x.mpvf"), error, nullptr));
    EXPECT_EQ(Texto(error), "refused by the test");
    EXPECT_EQ(m.Vector_Map, nullptr);
  }
}

TEST_F(DatosVectoriales, PluginProjectionFromItsPrjElseTheDefaultOne) {
  char const* const prj = "Projection    UTM\nDatum         WGS84\nUnits         METERS\nZone  31\nParameters\n";
  TMapa m(nullptr);
  DString error;
  // Neither x.prj nor default.prj exists yet. The .shp is never written either: only its name and
  // folder are used to find the projection.
  EXPECT_FALSE(m.Read_Plugin_Projection(Nombre(dir + "/x.shp"), error));
  EXPECT_EQ(Texto(error), Texto(TIdiomaDefGPS::Texto('K', 76)));
  Escribe("default.prj", prj);
  // A value the file does not give, so the 0 found afterwards must come from reading WGS84.
  m.Datum = 5;
  ASSERT_TRUE(m.Read_Plugin_Projection(Nombre(dir + "/x.shp"), error)) << Texto(error);
  EXPECT_EQ(m.Projection.Id(), 0);
  EXPECT_EQ(m.Datum, 0);
  // default.prj is still there, so the id changing from 0 to 1 shows that the file's own .prj goes
  // first.
  Escribe("x.prj", "Projection GEOGRAPHIC\nDatum WGS84\nUnits DD\nParameters\n");
  ASSERT_TRUE(m.Read_Plugin_Projection(Nombre(dir + "/x.shp"), error)) << Texto(error);
  EXPECT_EQ(m.Projection.Id(), 1);
}

}  // namespace
