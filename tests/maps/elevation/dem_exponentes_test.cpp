// Numbers in exponent form in the header texts of grids and maps (GDAL prints a fine grid's step as
// "1e-05"), and values out of range refused with the reader's own error.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/fichero_zkv_datos.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/mapa.h"
#include "tests/maps/catalogue/catalogo_fixture.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"

namespace {

using dem_test::Lee_Cabecera;
using dem_test::Lee_Cabecera_Como;
using dem_test::Salida;
using dem_test::Texto;

// Each case ends in one of three ways: the header is refused, the header reads but the extent is
// refused, or both succeed and the numbers are compared. A bad corner is caught while reading the
// text, whereas a bad step is only caught by Compute_Extent.
TEST(DemExponents, HeaderNumbersWithExponentsAndOutOfRange) {
  dem_test::Carga_Catalogos();
  std::string const tam = "NCOLS 10\nNROWS 5\n";
  struct Caso {
    char const* nombre;
    std::string texto;
    // Null: the header reads; then the extent's answer.
    char const* error_cabecera;
    // Looked at only when the header was read. Null means that the extent must succeed and the
    // values after it are compared.
    char const* error_extension;
    double izquierda, arriba, paso_x, paso_y;
    int no_data;
  };
  // Fills the values of cases that end in an error. NaN equals nothing, so a case that reached the
  // comparisons by mistake would fail there.
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  // A no data value below the range of an int is held at the lowest int, written as -2147483647 -
  // 1 because 2147483648 does not fit an int. "1,5e2" is 1.5 * 100 = 150. A step of 1e-300 becomes
  // zero in a float, and 1e39 is above the largest float, about 3.4e38.
  Caso const casos[] = {
      {"GDAL's fine step", tam + "ULXMAP 1.416255\nULYMAP 42.6670783333334\nXDIM 1e-05\nYDIM 1e-05\n", nullptr, nullptr,
       1.416255, 42.6670783333334, 1e-05, 1e-05, -9999},
      {"exponents everywhere", tam + "ULXMAP 4.0E+5\nULYMAP 4.7e6\nXDIM 2.5E1\nYDIM 3e+01\nNODATA -3.2768e4\n", nullptr,
       nullptr, 400000, 4700000, 25, 30, -32768},
      {"float no data of GDAL", tam + "XDIM 1\nYDIM 1\nNODATA -3.4028234663852886e+38\n", nullptr, nullptr, 0, 0, 1, 1,
       -2147483647 - 1},
      {"comma and exponent", tam + "ULXMAP 1,5e2\nXDIM 2\nYDIM 2\n", nullptr, nullptr, 150, 0, 2, 2, -9999},
      {"corner beyond any place", tam + "ULXMAP 1e308\nXDIM 1\nYDIM 1\n", "Error 1 in DEM HDR", nullptr, kNan, kNan,
       kNan, kNan, 0},
      {"corner beyond a double", tam + "ULYMAP -1e400\nXDIM 1\nYDIM 1\n", "Error 1 in DEM HDR", nullptr, kNan, kNan,
       kNan, kNan, 0},
      {"corner that is no number", tam + "YLLCORNER 12abc\nXDIM 1\nYDIM 1\n", "Error 1 in DEM HDR", nullptr, kNan,
       kNan, kNan, kNan, 0},
      {"step below a float", tam + "XDIM 1e-300\nYDIM 1\n", nullptr, "Error in dx or dy value", kNan, kNan, kNan, kNan,
       0},
      {"step beyond a float", tam + "XDIM 1\nYDIM 1e39\n", nullptr, "Error in dx or dy value", kNan, kNan, kNan, kNan,
       0},
      {"step that is no number", tam + "XDIM 1e\nYDIM 1\n", nullptr, "Error in dx or dy value", kNan, kNan, kNan, kNan,
       0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Tdem dem;
    if (!Lee_Cabecera_Como(dem, c.texto, c.error_cabecera)) continue;
    ASSERT_TRUE(dem.Projection.Set_From_Name("GEOGRAPHIC"));
    DString error;
    bool const extension = dem.Compute_Extent(error);
    if (c.error_extension != nullptr) {
      EXPECT_FALSE(extension);
      EXPECT_EQ(Texto(error), c.error_extension);
      continue;
    }
    ASSERT_TRUE(extension) << Texto(error);
    EXPECT_DOUBLE_EQ(dem.Header_Rect[0], c.izquierda);
    EXPECT_DOUBLE_EQ(dem.Header_Rect[1], c.arriba);
    // The steps are kept in floats.
    EXPECT_NEAR(dem.Cell_Dx, c.paso_x, c.paso_x * 1e-7);
    // The tolerance is relative to the step: 3e-6 for a step of 30, but 1e-12 for a step of 1e-05.
    EXPECT_NEAR(dem.Cell_Dy, c.paso_y, c.paso_y * 1e-7);
    EXPECT_EQ(dem.No_Data, c.no_data);
  }
}

// GDAL resamples the fixture's window to cells of 0.00001 degrees and writes the header with "XDIM
// 1e-05"; the grid made from it is placed where gdalinfo says and reads the samples that
// gdallocationinfo reads.
TEST(DemExponents, AGridGdalWroteWithAFineStepAgreesWithGdalinfo) {
  dem_test::Carga_Catalogos();
  for (char const* peer : {"gdal_translate", "gdalinfo", "gdallocationinfo", "/usr/bin/python3"})
    ASSERT_TRUE(quorv_test::HavePeer(peer)) << peer;
  std::string const bil = dem_test::Ruta("fino.bil");
  // Three by two cells of 1/1200 degree, cut to 0.00001 degrees, give 3 / 1200 / 0.00001 = 250
  // columns and about 166.7, so 167, rows. The last cell is therefore (249, 166), one of those
  // sampled below.
  ASSERT_EQ(quorv_test::RunCommand("gdal_translate -q -of EHdr -srcwin 0 0 3 2 -tr 0.00001 0.00001 " +
                                   dem_test::kVentana + " " + bil),
            0);
  std::string const hdr = quorv_test::ReadFileBytes(dem_test::Ruta("fino.hdr"));
  // Without this check the test could pass on a header written in plain decimals and prove nothing
  // about exponents.
  ASSERT_NE(hdr.find("1e-05"), std::string::npos) << hdr;
  double gt[6];
  int ancho = 0, alto = 0;
  ASSERT_NO_FATAL_FAILURE(dem_test::Geometria_Gdalinfo(bil, gt, ancho, alto));

  Tdem cabecera;
  DString error;
  ASSERT_TRUE(Lee_Cabecera(cabecera, hdr, error)) << Texto(error);
  EXPECT_EQ(cabecera.Columns, ancho);
  EXPECT_EQ(cabecera.Rows, alto);
  // The steps are floats: a relative error of 1e-7, over the width 250 cells of it.
  EXPECT_NEAR(cabecera.Cell_Dx, gt[1], 1e-12);
  EXPECT_NEAR(cabecera.Cell_Dy, -gt[5], 1e-12);
  EXPECT_NEAR(cabecera.Header_Rect[0], gt[0] + gt[1] / 2, 1e-9);
  EXPECT_NEAR(cabecera.Header_Rect[1], gt[3] + gt[5] / 2, 1e-9);
  // A step error of 1e-12 over 250 columns adds up to 2.5e-10, which still fits within 1e-9.
  EXPECT_NEAR(cabecera.Header_Rect[2], gt[0] + gt[1] * (ancho - 0.5), 1e-9);
  EXPECT_NEAR(cabecera.Header_Rect[3], gt[3] + gt[5] * (alto - 0.5), 1e-9);

  std::string const qdem = dem_test::Hace_Qdem(bil, "fino", "--cell 128x128 --encoding 9");
  Tdem dem;
  ASSERT_TRUE(dem_test::Abre(dem, qdem, error)) << Texto(error);
  // Cell centres of a few columns and rows, each in degrees as gdallocationinfo takes them.
  for (auto [c, r] : {std::pair{0, 0}, {10, 20}, {124, 83}, {249, 166}, {200, 3}}) {
    // Half a cell is added to go from the cell's index to its centre, away from the edges where
    // rounding could pick the neighbouring cell. gt[5] is negative, so latitude falls as the row
    // grows.
    double const lon = gt[0] + gt[1] * (c + 0.5);
    double const lat = gt[3] + gt[5] * (r + 0.5);
    char orden[256];
    std::snprintf(orden, sizeof orden, "gdallocationinfo -valonly -geoloc %s %.10f %.10f", bil.c_str(), lon, lat);
    std::string const valor = Salida(orden);
    ASSERT_FALSE(valor.empty()) << orden;
    float z = -32767.0f;
    int intentos = 1;
    // The cell may not be loaded at the first request. The wait repeats the lookup until the
    // altitude is no longer -32767 and `intentos` has come back as 0; both start at values that
    // mean "not yet", so the first answer is not taken for granted.
    EXPECT_TRUE(celdas_prueba::Espera([&] {
      z = dem.Get_Altitude(lon, lat, 0, -1000.0f, -1, &intentos, nullptr);
      return z != -32767.0f && intentos == 0;
    }));
    // The samples are whole numbers, so a tolerance of half a unit rejects the neighbouring value.
    EXPECT_NEAR(z, std::stod(valor), 0.5) << c << "," << r;
  }
}

// The OziExplorer and map-text readers read their numbers the same way.
class MapExponents : public mapa_test::MapaTest {};

// Each text is written twice, once in plain decimals and once with exponents, and the two maps
// must give the same places. The plain map serves as the reference, so no coordinates are worked
// out by hand.
TEST_F(MapExponents, OziAndImpTextsWithExponentsReadAsTheirPlainForms) {
  Escribe("img.bmp", mapa_test::Bmp(100, 100, [](int, int) { return 0u; }));
  std::string const ozi = mapa_test::Ozi_Utm("img.bmp", 100, 100, 400000, 4600000, 10);
  // Replaces only the first occurrence. If the text is not found, the failure is recorded;
  // otherwise an unchanged copy would be compared with itself and pass.
  auto cambia = [](std::string s, std::string const& de, std::string const& a) {
    size_t const i = s.find(de);
    EXPECT_NE(i, std::string::npos) << de;
    if (i != std::string::npos) s.replace(i, de.size(), a);
    return s;
  };
  std::string const ozi_exp = cambia(cambia(ozi, "400000.000, 4600000.000", "4.0e5, 4.6E+06"), "IWH,Map Image Width/Height,100,100",
                                     "IWH,Map Image Width/Height,1e2,1.0e+2");
  // The orientation has its exponent in both forms of this text, so comparing the pair says
  // nothing about it. It is checked on its own further down.
  std::string const imp = catalogo_test::Imp("img.bmp", 100, 100, 400000, 4600000, 10, "",
                                             "BitsPerPixel=24\r\nOrientation=4.5e1\r\n");
  std::string const imp_exp = cambia(imp, "P0=0,0,31T,400000.000,4600000.000", "P0=0,0,31T,4.0e5,4.6E+06");
  struct Par {
    char const* plano;
    std::string texto_plano;
    char const* exponentes;
    std::string texto_exponentes;
  };
  Par const pares[] = {{"plano.map", ozi, "exp.map", ozi_exp}, {"plano.imp", imp, "exp.imp", imp_exp}};
  for (Par const& par : pares) {
    SCOPED_TRACE(par.exponentes);
    TMapa plano(nullptr), exponentes(nullptr);
    DString error;
    ASSERT_TRUE(plano.Lee(quorv_test::Nombre(Escribe(par.plano, par.texto_plano)), error, nullptr)) << Texto(error);
    ASSERT_TRUE(exponentes.Lee(quorv_test::Nombre(Escribe(par.exponentes, par.texto_exponentes)), error, nullptr))
        << Texto(error);
    EXPECT_EQ(exponentes.Bitmap_Width, 100);
    // Two corners and the middle are not enough to show a wrong height, so the third point lies
    // off the diagonal, with x and y that differ.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {50.0, 50.0}, {100.0, 30.0}}) {
      TPuntoCoord a, b;
      ASSERT_TRUE(plano.Pixel_To_Coord(vector2D(x, y), a));
      ASSERT_TRUE(exponentes.Pixel_To_Coord(vector2D(x, y), b));
      TPuntoGrados ga, gb;
      a.Get_Grados(ga);
      b.Get_Grados(gb);
      // 1e-9 degrees is about a tenth of a millimetre on the ground.
      EXPECT_NEAR(ga.lon, gb.lon, 1e-9);
      EXPECT_NEAR(ga.lat, gb.lat, 1e-9);
    }
  }
  {
    TMapa orientado(nullptr);
    DString error;
    ASSERT_TRUE(orientado.Lee(quorv_test::Nombre(Escribe("orientado.imp", imp)), error, nullptr)) << Texto(error);
    // The text gives 4.5e1, that is 45 degrees, and the map keeps radians: pi / 4.
    EXPECT_NEAR(orientado.Orientation, M_PI / 4, 1e-6);
  }

  // A number beyond the bounds of a map text: the OziExplorer point is left out (one good point is
  // not enough), the map text's point is an error.
  struct Fuera {
    char const* nombre;
    std::string texto;
    char const* error;
  };
  // The inner replacement spoils one OziExplorer point with 1e308. The outer one then finds the
  // next "400000.000," and spoils a second point with 4e9, leaving too few good points. In a map
  // text a single bad point is enough, whether the number out of range is a coordinate or a pixel.
  Fuera const fuera[] = {
      {"fuera.map", cambia(cambia(ozi, "400000.000, 4600000.000", "1e308, 4600000.000"), "400000.000,", "4e9,"),
       "Error: Could not read 2 calibration points."},
      {"fuera.imp", cambia(imp, "P0=0,0,31T,400000.000", "P0=0,0,31T,1e308"), "Error reading calibration point IMP2"},
      {"pixel.imp", cambia(imp, "P0=0,0,", "P0=1e300,0,"), "Error reading calibration point IMP2"},
  };
  for (Fuera const& f : fuera) {
    TMapa mapa(nullptr);
    DString error;
    // The message is compared as well as the result, so a file refused for some other reason, such
    // as an image that is not found, does not count as a pass.
    EXPECT_FALSE(mapa.Lee(quorv_test::Nombre(Escribe(f.nombre, f.texto)), error, nullptr)) << f.nombre;
    EXPECT_EQ(Texto(error), f.error) << f.nombre;
  }
}

}  // namespace
