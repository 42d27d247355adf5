/*
 * Tests the binary map record by sending maps through files on disk, in both directions. Maps are
 * built from text, written as records, read back and compared field by field. Records assembled by
 * a Python script check the reader and the writer's bytes against an independent account of the
 * layout. The remaining tests feed the reader damaged, shortened and too deeply nested records and
 * look at the error text. The offsets and sizes worked out by hand repeat the field order of the
 * Python script, so a change to the record has to be made in all of them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/geo/datum.h"
#include "engine/maps/mapa.h"
#include "tests/maps/catalogos_mapas.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string Texto(DString const& d) { return d.c_str(); }

// The record of the table, field by field, with the struct module: geographic form, a four-point
// border, two calibration points. "hiper" holds one version-9 sub-map inside a version-12 record.
char const* const kGenerador = R"PY(
import struct, sys
out, proyeccion = sys.argv[1], sys.argv[2].encode()
def s(t):
    t = t.encode() if isinstance(t, str) else t
    return struct.pack('<H', len(t)) + t + b'\0'
def registro(v, hijos=b'', n_hijos=0, imagen='<Image w="1"/>'):
    r = struct.pack('<iii', v, 200, 100) + s('WGS 84') + s(proyeccion)
    r += struct.pack('<i?i', 1, True, 1)
    r += struct.pack('<ii', 6, 4)
    for lon, lat in ((11.25, 22.5), (22.5, 22.5), (22.5, 11.25), (11.25, 11.25)):
        r += struct.pack('<ddd', lon, lat, 0.0)
    r += struct.pack('<i', 24) + s('img.bmp') + s('') + struct.pack('<?i', False, 10)
    r += struct.pack('<i', n_hijos) + hijos
    r += struct.pack('<i', 2)
    r += struct.pack('<dddd', 0.0, 0.0, 11.25, 22.5) + struct.pack('<dddd', 200.0, 100.0, 22.5, 11.25)
    if v >= 10: r += s(imagen)
    if v >= 11: r += struct.pack('<i', 0)
    if v >= 12: r += struct.pack('<i', 0)
    return r
for v in (9, 10, 11, 12):
    open('%s/v%d.bin' % (out, v), 'wb').write(registro(v))
open(out + '/hiper.bin', 'wb').write(registro(12, registro(9), 1))
)PY";

// Holds the working directory and the steps the tests share. Desde_Texto fills a map from text,
// Escribe turns it into a record file, Lee reads one back, and Lee_Bytes does the same for bytes
// made in memory. File names are relative to dir, which SetUp sets before each test body runs.
class MapRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = quorv_test::Prepara_Mapas();
  }
  std::string Ruta(std::string const& n) const { return dir + "/" + n; }
  bool Escribe(TMapa& mapa, std::string const& n) const {
    TFicheroZKV f;
    if (!f.Abre(quorv_test::Nombre(Ruta(n)), FZKV_WRITE | FZKV_BINARY)) return false;
    bool const ok = mapa.Write_Binary(f, 0);
    // Cierra stands first so that the file is closed even when the write failed; a failed close
    // also makes the result false.
    return f.Cierra() && ok;
  }
  bool Lee(TMapa& mapa, std::string const& n, DString& error) const {
    TFicheroZKV f;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // method that returns bool.
    EXPECT_TRUE(f.Abre(quorv_test::Nombre(Ruta(n)), FZKV_READ | FZKV_BINARY));
    return mapa.Read_Binary(f, error);
  }
  bool Lee_Bytes(TMapa& mapa, std::string const& bytes, DString& error) const {
    EXPECT_TRUE(quorv_test::WriteFileBytes(Ruta("r.bin"), bytes));
    return Lee(mapa, "r.bin", error);
  }
  // A map read from its text.
  void Desde_Texto(TMapa& mapa, std::string const& texto) const {
    // An ASSERT that fails here leaves only this helper: the calling test goes on with a map that
    // was not filled.
    ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("m.imp"), texto));
    DString error;
    ASSERT_TRUE(mapa.Lee(quorv_test::Nombre(Ruta("m.imp")), error, nullptr)) << error.c_str();
  }
  std::string dir;
};

// The UTM sample, at 10 m a pixel: 100 pixels to the right add 1000 m of easting and 100 pixels
// down take 1000 m of northing. Remote, Type and the three-point border are given here and left
// out of the geographic sample, so the two texts exercise different fields.
std::string const kUtm =
    "QuorvGPS MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=European 1950\r\n</Header>\r\n"
    "<Map>\r\nBitmap=img.bmp\r\nBitsPerPixel=8\r\nBitmapWidth=100\r\nBitmapHeight=100\r\nRemote=1\r\nType=74\r\n"
    "</Map>\r\n<Calibration>\r\nP0=0,0,31T,400000,4600000\r\nP1=100,0,31T,401000,4600000\r\n"
    "P2=100,100,31T,401000,4599000\r\n</Calibration>\r\n<MainPolygonBitmap>\r\nM0=10,10\r\nM1=90,10\r\nM2=90,90\r\n"
    "</MainPolygonBitmap>\r\n";

std::string const kGeografico =
    "QuorvGPS MAP File\r\n<Header>\r\nProjection=1\r\nCoordinates=1\r\nDatum=WGS 84\r\n</Header>\r\n<Map>\r\n"
    "Bitmap=img.bmp\r\nBitmapWidth=100\r\nBitmapHeight=100\r\n</Map>\r\n<Calibration>\r\nP0=0,0,A,2,42\r\n"
    "P1=100,100,A,3,41\r\n</Calibration>\r\n";

// Compares two maps by value. The counts are asserted before the loops, since a shorter list in b
// would otherwise be indexed past its end. Border points are allowed 1e-6 degrees and calibration
// points 1e-9, and the latter must also keep their coordinate type, not just the same place.
void Iguales(TMapa const& a, TMapa const& b) {
  EXPECT_EQ(a.Bitmap_Width, b.Bitmap_Width);
  EXPECT_EQ(a.Bitmap_Height, b.Bitmap_Height);
  EXPECT_EQ(a.Datum, b.Datum);
  EXPECT_TRUE(a.Projection == b.Projection);
  EXPECT_EQ(Texto(a.Image_File), Texto(b.Image_File));
  EXPECT_EQ(Texto(a.Vector_File), Texto(b.Vector_File));
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Remote, b.Remote);
  EXPECT_EQ(a.Bits_Per_Pixel, b.Bits_Per_Pixel);
  ASSERT_EQ(a.Main_Polygon.puntos.Count(), b.Main_Polygon.puntos.Count());
  for (int32_t i = 0; i < a.Main_Polygon.puntos.Count(); ++i) {
    TPuntoGrados ga, gb;
    a.Main_Polygon.puntos[i].Get_Grados(ga, -1);
    b.Main_Polygon.puntos[i].Get_Grados(gb, -1);
    EXPECT_NEAR(ga.lon, gb.lon, 1e-6);
    EXPECT_NEAR(ga.lat, gb.lat, 1e-6);
  }
  ASSERT_EQ(a.Calibration.Count(), b.Calibration.Count());
  for (int32_t i = 0; i < a.Calibration.Count(); ++i) {
    EXPECT_EQ(a.Calibration[i].pixel_x, b.Calibration[i].pixel_x);
    EXPECT_EQ(a.Calibration[i].pixel_y, b.Calibration[i].pixel_y);
    EXPECT_EQ(a.Calibration[i].coord.Tipo(), b.Calibration[i].coord.Tipo());
    TPuntoGrados ga, gb;
    ASSERT_TRUE(a.Calibration[i].coord.Get_Grados(ga, a.Datum));
    ASSERT_TRUE(b.Calibration[i].coord.Get_Grados(gb, b.Datum));
    EXPECT_NEAR(ga.lon, gb.lon, 1e-9);
    EXPECT_NEAR(ga.lat, gb.lat, 1e-9);
  }
}

TEST_F(MapRecord, RoundTripsInBothForms) {
  for (bool const utm : {false, true}) {
    std::string const& texto = utm ? kUtm : kGeografico;
    TMapa mapa(nullptr), leido(nullptr);
    Desde_Texto(mapa, texto);
    ASSERT_TRUE(Escribe(mapa, "m.bin"));
    DString error;
    ASSERT_TRUE(Lee(leido, "m.bin", error)) << error.c_str();
    Iguales(mapa, leido);
    std::string const bytes = quorv_test::ReadFileBytes(Ruta("m.bin"));
    if (utm) {
      EXPECT_EQ(leido.Calibration[0].coord.banda, 'T');
      EXPECT_EQ(leido.Remote, 1);
      EXPECT_EQ(leido.Kind, 74u);
    }
    // The record's length says which form every point took: three UTM points of 8 + 8 + 8 + 8 + 4
    // bytes, or two geographic ones of 32, after the polygon of 22 or 24 bytes a point.
    DString datum, proyeccion;
    // The record stores the datum by name and the projection as its definition text, so both
    // lengths must be known before the size can be worked out.
    Datums_Engine().Datum_Name(datum, mapa.Datum);
    mapa.Projection.Write_Definition(proyeccion);
    // In record order: version, width and height; the two strings, each with a 2-byte length and a
    // closing zero; the vector attribute, a one-byte flag and the border flag; bits per pixel;
    // image and vector names, counted as empty; remote, kind, sub-map count and calibration count;
    // the empty image text; and two last integers.
    size_t const fijo = 4 * 3 + (datum.strlen() + 3) + (proyeccion.strlen() + 3) + 4 + 1 + 4 + 4 + 3 + 3 + 1 + 4 +
                        4 + 4 + 3 + 4 + 4;
    size_t const imagen = TStringNomFitx(mapa.Image_File).IsEmpty() ? 0 : mapa.Image_File.strlen();
    // The 8 bytes ahead of the border points are there only when it has points. Three UTM points
    // take 8 + 3 * 22 = 74 bytes, four geographic ones 8 + 4 * 24 = 104.
    size_t const poligono = mapa.Main_Polygon.puntos.Count() > 0 ? 8 + mapa.Main_Polygon.puntos.Count() * (utm ? 22 : 24) : 0;
    size_t const puntos = mapa.Calibration.Count() * (utm ? 36 : 32);
    EXPECT_EQ(bytes.size(), fijo + imagen + poligono + puntos);
  }
}

// The record keeps the zone number only: the band comes back from the sign of the northing.
TEST_F(MapRecord, UtmBandsFromTheNorthing) {
  TMapa mapa(nullptr), leido(nullptr);
  Desde_Texto(mapa, "QuorvGPS MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=WGS 84\r\n"
                    "</Header>\r\n<Map>\r\nBitmap=img.bmp\r\n</Map>\r\n<Calibration>\r\nP0=0,0,31U,400000,4600000\r\n"
                    "P1=100,100,31N,401000,0\r\n</Calibration>\r\n");
  ASSERT_TRUE(Escribe(mapa, "b.bin"));
  DString error;
  ASSERT_TRUE(Lee(leido, "b.bin", error)) << error.c_str();
  // The bands in the text, U and N, are lost on purpose: the northing of 4600000 gives T, and a
  // northing of 0 counts with the southern side and gives C.
  EXPECT_EQ(leido.Calibration[0].coord.banda, 'T');
  EXPECT_EQ(leido.Calibration[1].coord.banda, 'C');
}

TEST_F(MapRecord, HypermapSubMapsInOrder) {
  TMapa hiper(nullptr);
  Desde_Texto(hiper, kGeografico);
  hiper.Hyper_Layers = new THyperMapLayers;
  // The two samples differ in datum, kind and number of calibration points, so sub-maps read back
  // in the wrong order fail the comparison.
  for (std::string const& texto : {kUtm, kGeografico}) {
    auto* sub = new TMapa(&hiper);
    Desde_Texto(*sub, texto);
    hiper.Hyper_Layers->sub_mapas.Insert(sub);
  }
  ASSERT_TRUE(Escribe(hiper, "h.bin"));
  TMapa leido(nullptr);
  DString error;
  ASSERT_TRUE(Lee(leido, "h.bin", error)) << error.c_str();
  ASSERT_NE(leido.Hyper_Layers, nullptr);
  ASSERT_EQ(leido.Hyper_Layers->sub_mapas.Count(), 2);
  Iguales(hiper.Hyper_Layers->sub_mapas[0], leido.Hyper_Layers->sub_mapas[0]);
  Iguales(hiper.Hyper_Layers->sub_mapas[1], leido.Hyper_Layers->sub_mapas[1]);
  // The parent must be the map being read, not the one that was written.
  EXPECT_EQ(leido.Hyper_Layers->sub_mapas[0].GetPadre(), &leido);
}

TEST_F(MapRecord, OlderVersionsAssembledByPython) {
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("gen.py"), kGenerador));
  // The engine writes the projection definition and the script copies it into its records, so the
  // two sides cannot differ in that text. The single quotes in the command keep it one argument.
  TProyeccion geografica;
  geografica.Create(1);
  DString definicion;
  geografica.Write_Definition(definicion);
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + Ruta("gen.py") + " " + dir + " '" + definicion.c_str() + "'"), 0);
  for (int v : {9, 10, 11, 12}) {
    SCOPED_TRACE(v);
    TMapa mapa(nullptr);
    DString error;
    ASSERT_TRUE(Lee(mapa, "v" + std::to_string(v) + ".bin", error)) << error.c_str();
    EXPECT_EQ(mapa.Bitmap_Width, 200);
    EXPECT_EQ(mapa.Bitmap_Height, 100);
    EXPECT_EQ(mapa.Datum, 0);
    EXPECT_EQ(mapa.Projection.Id(), 1);
    EXPECT_EQ(mapa.Vector_Attribute, 1);
    ASSERT_EQ(mapa.Main_Polygon.puntos.Count(), 4);
    EXPECT_EQ(mapa.Main_Polygon.tipo, TPolilineaCoords::kLineaCerrada);
    TPuntoGrados g;
    // The third corner has longitude 22.5 and latitude 11.25, so swapped coordinates or a reversed
    // border would show.
    mapa.Main_Polygon.puntos[2].Get_Grados(g, -1);
    EXPECT_DOUBLE_EQ(g.lon, 22.5);
    EXPECT_DOUBLE_EQ(g.lat, 11.25);
    EXPECT_EQ(mapa.Bits_Per_Pixel, 24);
    EXPECT_EQ(Texto(mapa.Image_File), "img.bmp");
    EXPECT_TRUE(mapa.Vector_File.IsEmpty());
    EXPECT_EQ(mapa.Remote, 0);
    EXPECT_EQ(mapa.Kind, 10u);
    ASSERT_EQ(mapa.Calibration.Count(), 2);
    EXPECT_EQ(mapa.Calibration[1].pixel_x, 200.0);
    EXPECT_EQ(mapa.Calibration[1].coord.x, 22.5);
    EXPECT_EQ(mapa.Calibration[1].coord.y, 11.25);
    EXPECT_EQ(Texto(mapa.Bitmap_Data_Text), v >= 10 ? "<Image w=\"1\"/>" : "");
    // The writer produces version 12 whatever was read, so only that record can come back byte for
    // byte.
    if (v == 12) {
      ASSERT_TRUE(Escribe(mapa, "ours.bin"));
      EXPECT_TRUE(quorv_test::ReadFileBytes(Ruta("ours.bin")) == quorv_test::ReadFileBytes(Ruta("v12.bin")));
    }
  }
  TMapa hiper(nullptr);
  DString error;
  ASSERT_TRUE(Lee(hiper, "hiper.bin", error)) << error.c_str();
  ASSERT_NE(hiper.Hyper_Layers, nullptr);
  ASSERT_EQ(hiper.Hyper_Layers->sub_mapas.Count(), 1);
  // Each record goes by its own version number. The inner version 9 record ends at its calibration
  // points; reading it by the outer version 12 would take bytes that belong to the outer record
  // and upset the two checks that follow.
  EXPECT_TRUE(hiper.Hyper_Layers->sub_mapas[0].Bitmap_Data_Text.IsEmpty());
  EXPECT_EQ(Texto(hiper.Bitmap_Data_Text), "<Image w=\"1\"/>");
  EXPECT_EQ(hiper.Calibration.Count(), 2);
}

TEST_F(MapRecord, DamagedRecords) {
  TMapa base(nullptr);
  Desde_Texto(base, kGeografico);
  ASSERT_TRUE(Escribe(base, "g.bin"));
  std::string const bueno = quorv_test::ReadFileBytes(Ruta("g.bin"));
  // Overwrites four bytes at p, low byte first: 1001 is 0x3E9 and becomes E9 03 00 00. The
  // unsigned cast makes -1 four FF bytes. The string must reach at least p + 4.
  auto entero = [](std::string& b, size_t p, int32_t v) {
    for (int i = 0; i < 4; ++i) b[p + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  DString datum, proyeccion;
  Datums_Engine().Datum_Name(datum, base.Datum);
  base.Projection.Write_Definition(proyeccion);
  // Offset just after the projection text: three integers, then two strings that each add 3 bytes
  // to their characters. The border flag lies 5 bytes further on, past the 4-byte vector attribute
  // and the one-byte flag.
  size_t const forma = 12 + datum.strlen() + 3 + proyeccion.strlen() + 3;
  size_t const bandera = forma + 5;
  // The calibration count follows the sub-map count, 12 bytes before the points.
  size_t const cuenta = bueno.size() - (2 * 32) - 3 - 4 - 4 - 4;
  // One damaged integer: where it goes, its new value and the whole message the reader must give.
  struct Caso {
    char const* nombre;
    size_t posicion;
    int32_t valor;
    std::string error;
  };
  // The sub-map count sits 4 bytes before the calibration count. With 0x7FFFFFFF there the reader
  // must stop when the bytes run out.
  for (Caso const& c : {Caso{"version 8", 0, 8, "Version Error 8"}, Caso{"version 13", 0, 13, "Version Error 13"},
                        Caso{"polygon flag", bandera, 2, "Error in Lee_IMP_Binario zona_util"},
                        Caso{"1001 points", cuenta, 1001, "Map record with a wrong number of calibration points: 1001"},
                        Caso{"-1 points", cuenta, -1, "Map record with a wrong number of calibration points: -1"},
                        Caso{"huge sub-map count", cuenta - 4, 0x7FFFFFFF, "Map record cut short"}}) {
    SCOPED_TRACE(c.nombre);
    std::string b = bueno;
    entero(b, c.posicion, c.valor);
    TMapa m(nullptr);
    DString error;
    EXPECT_FALSE(Lee_Bytes(m, b, error));
    EXPECT_EQ(Texto(error), c.error);
  }
  // Cut anywhere, a record is refused and never read past its end.
  for (size_t n = 0; n < bueno.size(); n += 3) {
    TMapa m(nullptr);
    DString error;
    EXPECT_FALSE(Lee_Bytes(m, bueno.substr(0, n), error)) << n;
    // The first pass has n = 0, so an empty file needs a message too.
    EXPECT_FALSE(error.IsEmpty()) << n;
  }
  // The undamaged bytes go through the same path, which shows that the refusals above come from
  // the damage and not from the way the file is made.
  TMapa entero_bien(nullptr);
  DString error;
  EXPECT_TRUE(Lee_Bytes(entero_bien, bueno, error)) << error.c_str();
}

TEST_F(MapRecord, NestingStops) {
  // Ten records nested one in another.
  TMapa raiz(nullptr);
  Desde_Texto(raiz, kGeografico);
  TMapa* actual = &raiz;
  // Each new map goes inside the one added just before it, so with the root the chain is 11
  // records deep. Writing it must succeed; the limit of 8 levels belongs to the reader.
  for (int i = 0; i < 10; ++i) {
    actual->Hyper_Layers = new THyperMapLayers;
    auto* sub = new TMapa(actual);
    Desde_Texto(*sub, kGeografico);
    actual->Hyper_Layers->sub_mapas.Insert(sub);
    actual = sub;
  }
  ASSERT_TRUE(Escribe(raiz, "n.bin"));
  TMapa leido(nullptr);
  DString error;
  EXPECT_FALSE(Lee(leido, "n.bin", error));
  EXPECT_EQ(Texto(error), "Map record nested too deep (more than 8 levels)");
}

}  // namespace
