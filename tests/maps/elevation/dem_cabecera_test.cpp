// The header text of elevation grids, their extent and their catalogue record; the geometry of a
// header GDAL wrote against gdalinfo's report of the same grid.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/fichero_zkv_datos.h"
#include "engine/geo/datum.h"
#include "engine/maps/elevation/dem.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/support/datums_programa.h"

namespace {

using dem_test::Lee_Cabecera;
using dem_test::Lee_Cabecera_Como;
using dem_test::Salida;
using dem_test::Texto;

// What a memory file holds.
std::string Bytes(TFicheroZKVdatos& f) {
  int n = 0;
  char* p = f.Vacia_Retornando_Ptr(n);
  // The length goes to the constructor along with the pointer because a binary record contains
  // zero bytes. Built from the pointer alone, the string would stop at the first of them.
  return std::string(p, static_cast<size_t>(n));
}

// Ten columns and five rows at a step of 2, with the first sample at (100, 200). The last sample
// is nine steps right and four steps down: 100 + 9 * 2 = 118 and 200 - 4 * 2 = 192, the corners
// that most rows below expect.
constexpr char kBase[] = "NCOLS 10\nNROWS 5\nULXMAP 100\nULYMAP 200\nXDIM 2\nYDIM 2\n";

// One row of the table. Where `error` is set, the loop leaves the row after the failed read, so
// the zeros in its other fields are never compared.
struct CasoCabecera {
  char const* nombre;
  std::string texto;
  char const* error;  // null: read
  double izquierda, arriba, derecha, abajo;
  int little_endian;
  int no_data;
};

TEST(DemCabecera, KeysOfTheHeaderText) {
  std::string const base = kBase;
  // Expected values that need working out: YLLCORNER 200 gives the bottom row, so the top is 200 +
  // 4 * 2 = 208. With commas as decimal marks the right edge is 100.5 + 9 * 0.5 = 105. NODATA
  // -99.7 drops its fraction and gives -99. A later BYTEORDER replaces an earlier one, and without
  // that key the grid counts as big-endian.
  CasoCabecera const casos[] = {
      {"corners", base, nullptr, 100, 200, 118, 192, 0, -9999},
      {"bottom given", "NCOLS 10\nNROWS 5\nULXMAP 100\nYLLCORNER 200\nXDIM 2\nYDIM 2\n", nullptr, 100, 208, 118, 200, 0,
       -9999},
      {"lower-case byte order", base + "byteorder i\n", nullptr, 100, 200, 118, 192, 1, -9999},
      {"LSBFIRST", base + "BYTEORDER LSBFIRST\n", nullptr, 100, 200, 118, 192, 1, -9999},
      {"LSBLAST after I", base + "BYTEORDER I\nBYTEORDER LSBLAST\n", nullptr, 100, 200, 118, 192, 0, -9999},
      {"bad byte order", base + "BYTEORDER X\n", "Error in BYTEORDER DEM HDR", 0, 0, 0, 0, 0, 0},
      {"no data", base + "NODATA_value -32768\n", nullptr, 100, 200, 118, 192, 0, -32768},
      {"no data, integer part", base + "NODATA -99.7\n", nullptr, 100, 200, 118, 192, 0, -99},
      {"key without value", base + "NBITS\n", "Error 1 in DEM HDR", 0, 0, 0, 0, 0, 0},
      {"no columns", "NROWS 5\nULXMAP 100\n", "Wrong HDR format, no NROWS or NCOLS defined.", 0, 0, 0, 0, 0, 0},
      {"columns that do not parse", "NCOLS ten\nNROWS 5\n", "Wrong HDR format, no NROWS or NCOLS defined.", 0, 0, 0,
       0, 0, 0},
      {"comma as decimal mark", "NCOLS 10\nNROWS 5\nULXMAP 100,5\nULYMAP 200\nXDIM 0,5\nYDIM 2\n", nullptr, 100.5, 200,
       105, 192, 0, -9999},
      {"ignored keys, tabs and blank lines",
       "\n\tLAYOUT\tBIL\n" + base + "\nBANDROWBYTES 20\nTOTALROWBYTES 20\nPIXELTYPE SIGNEDINT\nSKIPBYTES 0\n", nullptr,
       100, 200, 118, 192, 0, -9999},
      {"huge sizes are geometry only", "NCOLS 2147483647\nNROWS 2147483647\nXDIM 1\nYDIM 1\n", nullptr, 0, 0,
       2147483646.0, -2147483646.0, 0, -9999},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Tdem dem;
    // False comes back both for an error that was expected and for a read that failed
    // unexpectedly. The helper has already recorded the second as a test failure, so in both cases
    // there is nothing left to compare.
    if (!Lee_Cabecera_Como(dem, c.texto, c.error)) continue;
    // Header_Rect holds left, top, right and bottom in this order, measured between the centres of
    // the outer samples and not between the outer edges of the cells.
    EXPECT_DOUBLE_EQ(dem.Header_Rect[0], c.izquierda);
    EXPECT_DOUBLE_EQ(dem.Header_Rect[1], c.arriba);
    EXPECT_DOUBLE_EQ(dem.Header_Rect[2], c.derecha);
    EXPECT_DOUBLE_EQ(dem.Header_Rect[3], c.abajo);
    EXPECT_EQ(dem.Little_Endian, c.little_endian);
    EXPECT_EQ(dem.No_Data, c.no_data);
    EXPECT_TRUE(dem.Header_Extent.Is_Valid());
    EXPECT_DOUBLE_EQ(dem.Bounds.left, std::min(c.izquierda, c.derecha));
    EXPECT_DOUBLE_EQ(dem.Bounds.top, std::max(c.arriba, c.abajo));
  }
}

// The header text reads in all of these cases; it is Compute_Extent that refuses the step. XDIM
// must be at least 0.000001, a value which itself passes, so zero, negative and NaN steps fail.
// The sign of YDIM does not matter, as -2 is accepted, but its size does: 0.0000001 fails.
TEST(DemCabecera, CellSizeBelowAMillionthOrNegativeFailsTheExtent) {
  dem_test::Carga_Catalogos();
  struct Caso {
    char const* pasos;
    bool ok;
  } const casos[] = {{"XDIM 0\nYDIM 2\n", false},       {"XDIM 2\nYDIM 0.0000001\n", false},
                     {"XDIM -2\nYDIM 2\n", false},      {"XDIM 2\nYDIM -2\n", true},
                     {"XDIM 0.000001\nYDIM 2\n", true}, {"XDIM nan\nYDIM 2\n", false}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.pasos);
    Tdem dem;
    DString error;
    ASSERT_TRUE(Lee_Cabecera(dem, std::string("NCOLS 10\nNROWS 5\n") + c.pasos, error)) << error.c_str();
    // The projection has to be set before Compute_Extent, because the corners of the extent take
    // their type from it, as the check on esquina1 shows.
    ASSERT_TRUE(dem.Projection.Set_From_Name("GEOGRAPHIC"));
    EXPECT_EQ(dem.Compute_Extent(error), c.ok);
    if (!c.ok) {
      EXPECT_EQ(Texto(error), "Error in dx or dy value");
    } else {
      EXPECT_TRUE(dem.Geo_Extent.Is_Valid());
      EXPECT_EQ(dem.Header_Extent.esquina1.Tipo(), dem.Projection.Id());
    }
  }
}

// gdalinfo's geotransform of the window: origin x, step x, 0, origin y, 0, step y (negative), then
// the size.
TEST(DemCabecera, TheHeaderGdalWroteGivesTheGeometryGdalinfoReports) {
  // A missing tool fails the test instead of skipping it, so a machine without GDAL cannot pass
  // unnoticed.
  ASSERT_TRUE(quorv_test::HavePeer("gdalinfo"));
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  double gt[6];
  int ancho = 0, alto = 0;
  // An ASSERT inside a helper returns only from that helper. The wrapper stops this test too,
  // before it could use a geotransform that was only partly read.
  ASSERT_NO_FATAL_FAILURE(dem_test::Geometria_Gdalinfo(dem_test::kVentana, gt, ancho, alto));

  // Takes the four characters of ".bil" off the path to reach the header that belongs to the same
  // grid.
  std::string const hdr = dem_test::kVentana.substr(0, dem_test::kVentana.size() - 4) + ".hdr";
  std::string const texto = quorv_test::ReadFileBytes(hdr);
  ASSERT_NE(texto.find("PIXELTYPE"), std::string::npos);
  Tdem dem;
  DString error;
  ASSERT_TRUE(Lee_Cabecera(dem, texto, error)) << error.c_str();
  EXPECT_EQ(dem.Columns, ancho);
  EXPECT_EQ(dem.Rows, alto);
  EXPECT_EQ(dem.Little_Endian, 1);
  EXPECT_EQ(dem.No_Data, -32768);
  EXPECT_EQ(dem.Sample_Bytes, 2);
  // The origin gdalinfo reports is the outer corner of the first cell, while the header places the
  // centre of that cell, so the two differ by half a step. gt[5] is negative, so adding its half
  // moves down.
  EXPECT_NEAR(dem.Header_Rect[0], gt[0] + gt[1] / 2, 1e-9);
  EXPECT_NEAR(dem.Header_Rect[1], gt[3] + gt[5] / 2, 1e-9);
  EXPECT_NEAR(dem.Cell_Dx, gt[1], 1e-10);
  // Cell_Dy is kept positive for a grid whose rows run southwards, hence the change of sign.
  EXPECT_NEAR(dem.Cell_Dy, -gt[5], 1e-10);
  // The centre of the last column lies ancho - 0.5 steps from the outer corner, 359.5 for a grid
  // of 360 columns. The tolerance is wider than at the first corner because an error in the step
  // is multiplied by the number of cells.
  EXPECT_NEAR(dem.Header_Rect[2], gt[0] + gt[1] * (ancho - 0.5), 1e-6);
  EXPECT_NEAR(dem.Header_Rect[3], gt[3] + gt[5] * (alto - 0.5), 1e-6);
}

// ---- Catalogue record ----

class DemRegistro : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Catalogos(); }

  // A grid read from a header and a projection text.
  static void Prepara(Tdem& dem, char const* proyeccion) {
    // The order matters: the extent needs both the header's geometry and the projection. With 40
    // columns and 30 rows of 30 metres, the far corner is 400000 + 39 * 30 = 401170 and 4700000 -
    // 29 * 30 = 4699130, the same numbers that Registro writes by hand.
    DString error;
    ASSERT_TRUE(Lee_Cabecera(dem, "NCOLS 40\nNROWS 30\nULXMAP 400000\nULYMAP 4700000\nXDIM 30\nYDIM 30\n", error));
    std::string const p = proyeccion;
    TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, p.data(), static_cast<int>(p.size()));
    ASSERT_TRUE(dem.Read_Projection(f, error)) << error.c_str();
    ASSERT_TRUE(dem.Compute_Extent(error)) << error.c_str();
    dem.Apply_Datum();
  }

  // A record written field by field.
  static std::string Registro(int version, char const* proyeccion, char const* datum) {
    // The order and the type of each value make up the format: version, rows, columns, two steps,
    // then left, bottom, right and top. Writing 30.0 as 30 would select the integer form and shift
    // what follows. Version 2 adds the first reserved value at the end and version 3 the second.
    TFicheroZKVdatos f(FZKV_WRITE | FZKV_BINARY, 1000);
    f << version << 30 << 40 << 30.0 << 30.0 << 400000.0 << 4699130.0 << 401170.0 << 4700000.0;
    f << proyeccion << datum;
    if (version >= 2) f << 7;
    if (version >= 3) f << 9;
    return Bytes(f);
  }

  static bool Lee_Registro(Tdem& dem, std::string const& bytes) {
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
    return dem.Read_Record(f);
  }
};

TEST_F(DemRegistro, AGeographicGridRoundTrips) {
  Tdem dem;
  Prepara(dem, "Projection GEOGRAPHIC\nDatum WGS 84\n");
  TFicheroZKVdatos w(FZKV_WRITE | FZKV_BINARY, 1000);
  dem.Write_Record(w);
  Tdem leido;
  ASSERT_TRUE(Lee_Registro(leido, Bytes(w)));
  EXPECT_TRUE(leido.Projection == dem.Projection);
  EXPECT_EQ(leido.Rows, 30);
}

TEST_F(DemRegistro, Version3RoundTrip) {
  Tdem dem;
  Prepara(dem, "Projection UTM\nZone 31\nDatum European 1950\n");
  // Two different values, one of them negative, so that a swap, a lost sign or a value left at
  // zero would show.
  dem.Reserved_A = 11;
  dem.Reserved_B = -4;
  TFicheroZKVdatos w(FZKV_WRITE | FZKV_BINARY, 1000);
  dem.Write_Record(w);
  std::string const bytes = Bytes(w);
  int32_t version = 0;
  // The record starts with its version in four bytes. They are copied out because the string's
  // buffer need not be aligned for an int32_t.
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, 3);

  Tdem leido;
  ASSERT_TRUE(Lee_Registro(leido, bytes));
  EXPECT_EQ(leido.Rows, 30);
  EXPECT_EQ(leido.Columns, 40);
  EXPECT_FLOAT_EQ(leido.Cell_Dx, 30.0f);
  EXPECT_FLOAT_EQ(leido.Cell_Dy, 30.0f);
  EXPECT_DOUBLE_EQ(leido.Header_Extent.esquina1.x, dem.Header_Extent.esquina1.x);
  EXPECT_DOUBLE_EQ(leido.Header_Extent.esquina1.y, dem.Header_Extent.esquina1.y);
  EXPECT_DOUBLE_EQ(leido.Header_Extent.esquina2.x, dem.Header_Extent.esquina2.x);
  EXPECT_DOUBLE_EQ(leido.Header_Extent.esquina2.y, dem.Header_Extent.esquina2.y);
  // The record stores only x and y for its corners, so the zone has to come back from the
  // projection text.
  EXPECT_EQ(leido.Header_Extent.esquina1.zona, 31);
  EXPECT_TRUE(leido.Projection == dem.Projection);
  EXPECT_EQ(leido.Datum, Datums_Engine().Find_Datum("European 1950"));
  EXPECT_EQ(leido.Reserved_A, 11);
  EXPECT_EQ(leido.Reserved_B, -4);
  // Neither the bounds nor the cell size in metres is a field of the record. Both are worked out
  // again on reading, so they are compared with a tolerance.
  EXPECT_NEAR(leido.Bounds.left, dem.Bounds.left, 1e-6);
  EXPECT_NEAR(leido.Bounds.top, dem.Bounds.top, 1e-6);
  EXPECT_NEAR(leido.Cell_Size_Metres, 30.0f, 1.0f);
}

// A record that reads is written back with the projection it read, whatever its family's name: the
// geocentric forms share theirs, and a name from the language texts changes with the language.
TEST_F(DemRegistro, RecordsKeepTheirProjectionWrittenBack) {
  // The leading number identifies the projection. ECEF names both 23 and 24, and 12 is recognised
  // without a name, with its name or with a placeholder, so a reader or writer that relied on the
  // name would fail here.
  struct Caso {
    char const* proyeccion;
    int id;
  } const casos[] = {
      {"24,ECEF,", 24}, {"23,ECEF,", 23}, {"12", 12}, {"12,France Lambert II extended,", 12}, {"12,_???_,", 12},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.proyeccion);
    Tdem dem;
    ASSERT_TRUE(Lee_Registro(dem, Registro(3, c.proyeccion, "WGS 84")));
    EXPECT_EQ(dem.Projection.Id(), c.id);
    // The second pass, writing and reading again, proves that what Write_Record produces still
    // carries the id and not only a name.
    TFicheroZKVdatos w(FZKV_WRITE | FZKV_BINARY, 1000);
    dem.Write_Record(w);
    Tdem leido;
    ASSERT_TRUE(Lee_Registro(leido, Bytes(w)));
    EXPECT_EQ(leido.Projection.Id(), c.id);
    EXPECT_TRUE(leido.Projection == dem.Projection);
  }
}

TEST_F(DemRegistro, OlderVersionsReadTheirMissingReservedValuesAsZero) {
  DString definicion;
  TProyeccion utm;
  ASSERT_TRUE(utm.Set_From_Name("UTM"));
  utm.Set_Zone(31);
  utm.Write_Definition(definicion);
  struct Caso {
    int version;
    int a, b;
  } const casos[] = {{1, 0, 0}, {2, 7, 0}, {3, 7, 9}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.version);
    Tdem dem;
    // Starting from 55 shows that reading sets the absent values to zero. Had the reader merely
    // skipped them, 55 would remain.
    dem.Reserved_A = dem.Reserved_B = 55;
    ASSERT_TRUE(Lee_Registro(dem, Registro(c.version, definicion.c_str(), "WGS 84")));
    EXPECT_EQ(dem.Reserved_A, c.a);
    EXPECT_EQ(dem.Reserved_B, c.b);
    EXPECT_EQ(dem.Rows, 30);
  }
}

TEST_F(DemRegistro, RefusedRecords) {
  DString definicion;
  TProyeccion utm;
  ASSERT_TRUE(utm.Set_From_Name("UTM"));
  utm.Write_Definition(definicion);
  // The good record is the base for the cuts and is read whole at the end, which shows that the
  // refusals come from the damage and not from the base itself.
  std::string const bueno = Registro(3, definicion.c_str(), "WGS 84");
  struct Caso {
    char const* nombre;
    std::string bytes;
  } const casos[] = {
      {"version 4", Registro(4, definicion.c_str(), "WGS 84")},
      {"version 0", Registro(0, definicion.c_str(), "WGS 84")},
      {"unknown datum", Registro(3, definicion.c_str(), "Datum of Nowhere")},
      {"unreadable projection", Registro(3, "not a projection", "WGS 84")},
      {"cut in the reserved values", bueno.substr(0, bueno.size() - 2)},
      {"cut in a string", bueno.substr(0, 70)},
      {"empty", ""},
  };
  // Each damaged record must give false. Versions 0 and 4 lie just outside the accepted range of 1
  // to 3, and taking two bytes off the end leaves the last reserved value incomplete.
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Tdem dem;
    EXPECT_FALSE(Lee_Registro(dem, c.bytes));
  }
  Tdem dem;
  EXPECT_TRUE(Lee_Registro(dem, bueno));
}

}  // namespace
