// The arithmetic that ties a map's pixels to the ground: the calibration fit and its checks, the
// conversions between pixels, coordinates and screen points, the border, the extent, the resolution
// and the blank maps.

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/base/error_texto.h"
#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/geo/fit_transform.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// A residual this small means the points fit exactly; no other zone can do better.
constexpr double kResiduoExacto = 1e-6;
// Resolutions and scales below these are no answer.
constexpr double kMinimoResolucion = 1e-7;
// A vector map's detail factor must exceed this to set the size of its blank frame; at or below
// it, Make_Blank_For_Vector_Map stays with limits of 1000 by 1000 pixels.
constexpr double kMinimoDetalle = 1e-6;
// A vector map rasterised for the 3D view is never drawn finer than this (metres per pixel).
constexpr float kMinimoRasterizado = 5.0f;
// A blank map's projected sides are at least this long, so its scales stay finite.
constexpr float kMinimoLado = 0.0001f;
// Make_Blank divides by the larger of its two scales, so that one must reach this value or the map
// is refused.
constexpr double kMinimoEscalaBlanco = 1e-8;
// Beyond this continuous UTM northing (about 72 degrees) Mercator stretches too much for a blank map.
constexpr double kNorteExtremo = 8000000.0;
// Vector maps narrower than this get a frame this much wider on every side (metres).
constexpr double kMinimoMarco = 50.0;
// Used for both sides, in pixels, by Make_From_Three_Points, which leaves the map with no image
// file to take a size from.
constexpr int32_t kLadoTresPuntos = 299;
// Longitudes and latitudes that make a map whole-world.
constexpr double kLonMundo = 175.0;
constexpr double kLatMundo = 70.0;

// The matrices work with y growing upward while pixels count y downward, so y changes sign on the
// way out. Pixel_To_Projected makes the opposite flip on the way in; the two must change together
// or the map comes out mirrored.
vector2D Al_Pixel(vector2D const& matriz) { return vector2D(matriz.x, -matriz.y); }

// The conversions test their result with this, so a NaN or infinity ends as a false return and
// never reaches the caller's output.
bool Finito(vector2D const& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The longest 64-bit number takes 20 characters with its sign, plus the terminator, so 24 bytes
// hold any value.
void Anyade_Entero(DString& texto, int64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(n));
  texto += buffer;
}

// A huge value can need more than 39 characters with this format; snprintf then cuts the text
// instead of writing past the buffer.
void Anyade_Doble(DString& texto, double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  texto += buffer;
}

int Config_Rasterizado() { return TConfig::Global().RasterizationMode; }

}  // namespace

// ---- Calibration ----

bool TMapa::Fit_Calibration() {
  // The fit reads proy_x and proy_y, so the points must have been projected first, by
  // Check_Calibration or by the fallback in Projected_Extent. Arrays of at least one element keep
  // the allocation valid when the list is empty.
  int32_t const n = Calibration.Count();
  std::unique_ptr<vector2D[]> origen(new vector2D[static_cast<size_t>(n > 0 ? n : 1)]);
  std::unique_ptr<vector2D[]> destino(new vector2D[static_cast<size_t>(n > 0 ? n : 1)]);
  int32_t validos = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!Calibration.Exists(i)) continue;
    TPuntoUnion& p = Calibration[i];
    // The adjusted position is written before the validity test, so invalid points get one too.
    // Pixel (120, 80) is fitted as (120, -80), the y-up form both matrices expect.
    p.ajuste_x = p.pixel_x;
    p.ajuste_y = -p.pixel_y;
    if (!p.Es_Valido()) continue;
    // The offset goes only into the copy handed to the fit. The stored projected values stay as
    // they were, so fitting again does not add it twice, and its effect lives in the matrices
    // alone.
    origen[validos] = vector2D(p.proy_x + Calibration_Offset.x, p.proy_y + Calibration_Offset.y);
    destino[validos] = vector2D(p.ajuste_x, p.ajuste_y);
    ++validos;
  }
  if (validos < 2) return false;
  // Fit and inversion work on local matrices. The members are replaced together once both have
  // succeeded, so a failure leaves the previous pair in use and the two directions always match.
  TMatriz3 directa = Proj_To_Pixel;
  if (!Fit_Transform(validos, origen.get(), destino.get(), Fit_Mode, directa)) return false;
  TMatriz3 inversa;
  if (!directa.Invert(inversa)) return false;
  Proj_To_Pixel = directa;
  Pixel_To_Proj = inversa;
  // The resolution belongs to the matrices it was measured on.
  Cached_Pixels_Per_Metre = -1.0f;
  return true;
}

// The coordinate as read stays untouched in coord, and coord_vista is rebuilt from it on each
// call, so repeated checks never convert an already converted point. A negative Datum means no
// conversion.
void TMapa::Convert_Calibration_Datum() {
  int32_t const configurado = Datum_Configurado();
  for (int32_t i = 0; i < Calibration.Count(); ++i) {
    if (!Calibration.Exists(i)) continue;
    TPuntoUnion& p = Calibration[i];
    p.coord_vista = p.coord;
    if (Datum >= 0 && Datum != configurado) p.coord_vista.Change_Datum(Datum, configurado);
  }
}

// Fills proy_x and proy_y from coord_vista, which Convert_Calibration_Datum must have set. It
// stops at the first valid point that is empty or cannot be projected and names its index in the
// message; points before it already hold their new values.
bool TMapa::Proyecta_Puntos(DString& error, int32_t datum) {
  for (int32_t i = 0; i < Calibration.Count(); ++i) {
    if (!Calibration.Exists(i) || !Calibration[i].Es_Valido()) continue;
    TPuntoUnion& p = Calibration[i];
    vector3D v;
    if (!p.coord_vista.Rellenado() || !Projection.Project_E(p.coord_vista, v, datum)) {
      error = "Error calculating projection point: ";
      Anyade_Entero(error, i);
      error += "  Projection: ";
      Projection.Write_Definition(error);
      error += "  Point: ";
      DString punto;
      p.coord_vista.To_String(punto, " ", p.coord_vista.Tipo() == TPuntoCoordE::kTipoUTM ? TPuntoCoordE::kTipoUTM
                                                                                       : TPuntoCoordE::kTipoGeografico);
      // A point the compact form cannot hold is shown by its own numbers.
      if (punto.IsEmpty()) {
        Anyade_Doble(punto, p.coord_vista.x);
        punto += " ";
        Anyade_Doble(punto, p.coord_vista.y);
      }
      error += punto;
      return false;
    }
    p.proy_x = v.x;
    p.proy_y = v.y;
  }
  return true;
}

// Prepares all that Fit_Calibration needs but does not fit: it settles the zone, then the fit
// mode, then the datum, then projects the points. The order matters, as each projected value
// depends on the zone and on the converted coordinate.
bool TMapa::Check_Calibration(DString& error) {
  if (Calibration.Count() < 2) return false;
  int const id = Projection.Id();
  try {
    // The low byte of the zone code is read as a signed number, and below 1 it counts as no zone.
    // The zone then comes from the mean position of the valid points: longitudes 2 and 4 give 3,
    // and the zone is the one for that place.
    if ((id == 0 || id == 19) && static_cast<int8_t>(Projection.Get_Zone() & 0xFF) < 1) {
      double lon = 0.0, lat = 0.0;
      int32_t n = 0;
      for (int32_t i = 0; i < Calibration.Count(); ++i) {
        if (!Calibration.Exists(i) || !Calibration[i].Es_Valido()) continue;
        TPuntoGrados g;
        if (!Calibration[i].coord.Get_Grados(g, Datum)) continue;
        lon += g.lon;
        lat += g.lat;
        ++n;
      }
      if (n >= 2) {
        TPuntoCoord medio;
        medio.Set_Grados(TPuntoGrados(lon / n, lat / n));
        Projection.Set_Zone_From_Coord(medio);
      }
    }
  } catch (TErrorTexto const&) {
    // The zone stays as it was; projecting the points says whether it will do.
  }
  // This overwrites the map's own Fit_Mode, and the new mode remains for later fits.
  if (id == 1 && Calibration.Count() == 2) Fit_Mode = 1;
  Convert_Calibration_Datum();
  if (!Proyecta_Puntos(error, -1)) return false;
  // The test at the top counts entries, gaps and invalid points included. This one counts the
  // points a fit can really use, and two is also the minimum Fit_Calibration accepts.
  int32_t validos = 0;
  for (int32_t i = 0; i < Calibration.Count(); ++i) {
    if (Calibration.Exists(i) && Calibration[i].Es_Valido()) ++validos;
  }
  if (validos < 2) {
    error = "Map with wrong calibration points";
    return false;
  }
  return true;
}

bool TMapa::Post_Read_Check(DString& error) {
  // A map with sub-maps is judged by them alone; its own points are not looked at. The loop goes
  // on after a failure so that every existing sub-map is prepared, and one bad sub-map makes the
  // whole answer false.
  if (Hyper_Layers != nullptr && Hyper_Layers->sub_mapas.Count() > 0) {
    bool todos = true;
    for (int32_t i = 0; i < Hyper_Layers->sub_mapas.Count(); ++i) {
      if (!Hyper_Layers->sub_mapas.Exists(i)) continue;
      TMapa& sub = Hyper_Layers->sub_mapas[i];
      sub.Progress_Sink = Progress_Sink;
      if (!sub.Post_Read_Check(error)) todos = false;
    }
    return todos;
  }
  // Here the file gave projected pairs instead of coordinates. They are unprojected in the map's
  // own datum and stored in coord, so that from here on the points follow the same path as those
  // of any other map.
  if (Projected_Calibration == 1) {
    for (int32_t i = 0; i < Calibration.Count(); ++i) {
      if (!Calibration.Exists(i) || !Calibration[i].Es_Valido()) continue;
      TPuntoUnion& p = Calibration[i];
      TPuntoCoordE c;
      if (!Projection.Unproject_E(vector3D(p.fichero_x, p.fichero_y, 0.0), c, Datum)) {
        error = "Error calculating coordinate point: ";
        Anyade_Entero(error, i);
        error += " (";
        Anyade_Doble(error, p.fichero_x);
        error += ",";
        Anyade_Doble(error, p.fichero_y);
        error += ")";
        return false;
      }
      p.coord = c;
    }
  }
  if (!Check_Calibration(error)) return false;
  // For other projections the work ends here with the points projected and the matrices not yet
  // fitted by this method. Only projection 19 goes on to try the neighbouring zones.
  if (Projection.Id() != 19) return true;
  DString descarte;
  if (!Fit_Calibration() || !Compute_Residual(descarte) || Calibration_Error <= kResiduoExacto) return true;
  uint16_t const codigo = Projection.Get_Zone();
  // The low byte is the zone and the high byte must survive the search. Code 0x0E1E splits into
  // zone 30 and 0x0E00, and the loop tries 0x0E1D, 0x0E1E and 0x0E1F, that is zones 29, 30 and 31.
  int const zona = static_cast<int8_t>(codigo & 0xFF);
  uint16_t const banda = codigo & 0xFF00;
  double mejor = Calibration_Error;
  int mejor_zona = zona;
  for (int z = zona - 1; z <= zona + 1; ++z) {
    // Zones do not wrap round: from zone 60 only 59 and 60 are tried.
    if (z < 1 || z > 60) continue;
    Projection.Set_Zone(static_cast<uint16_t>(banda | static_cast<uint16_t>(z)));
    if (!Check_Calibration(descarte) || !Fit_Calibration() || !Compute_Residual(descarte)) continue;
    // A strict comparison, so a zone that only equals the best residual so far does not replace
    // it, and the original zone stays unless another one does better.
    if (Calibration_Error < mejor) {
      mejor = Calibration_Error;
      mejor_zona = z;
    }
  }
  // Each trial overwrites the projected points, the matrices and Calibration_Error, so after the
  // loop they belong to whichever zone was tried last. Setting the winner and running the check,
  // the fit and the residual again brings them back into step.
  Projection.Set_Zone(static_cast<uint16_t>(banda | static_cast<uint16_t>(mejor_zona)));
  bool const correcto = Check_Calibration(error);
  if (correcto && Fit_Calibration()) Compute_Residual(descarte);
  return correcto;
}

// The ground distance is the ellipsoid's: the residual of a good calibration is a few metres, where
// the sphere's great circle would be off by up to half a per cent.
bool TMapa::Compute_Residual(DString& error) {
  try {
    int32_t const n = Calibration.Count();
    // With fewer than three entries there is nothing to measure, and Calibration_Error keeps the
    // value it had. Otherwise the matrices must be fitted already, because each pixel is turned
    // back into a coordinate through them.
    if (n < 3) return true;
    if (Bitmap_Width < 1 && Bitmap_Height < 1) {
      Calibration_Error = 0.0;
      return true;
    }
    double suma = 0.0;
    for (int32_t i = 2; i < n; ++i) {
      if (!Calibration.Exists(i)) continue;
      TPuntoUnion const& p = Calibration[i];
      TPuntoCoord calculado;
      TPuntoCoord const leido = p.coord_vista.Get_Coord();
      if (!Pixel_To_Coord(vector2D(p.pixel_x, p.pixel_y), calculado) || !leido.Rellenado()) {
        error = "Error in the projection calculations. (proy=>coords)";
        return false;
      }
      double d = calculado.Distance(leido, 3);
      // A negative distance means that method gave no answer; the second method is tried before
      // the whole residual is given up.
      if (d < 0) d = calculado.Distance(leido, 2);
      if (d < 0) {
        error = "Error in the projection calculations. (proy=>coords)";
        return false;
      }
      suma += d;
    }
    double const media = suma / (n - 2);
    double const detalle = Get_Detail_Level(nullptr);
    // The error is stored as a fraction of the map's longer side on the ground, not in metres.
    // With 2000 by 1000 pixels at 0.5 pixels per metre the side is 4000 m, so a mean miss of 8 m
    // gives 0.002.
    double const lado = (Bitmap_Width > Bitmap_Height ? Bitmap_Width : Bitmap_Height) / detalle;
    Calibration_Error = lado > 0 && std::isfinite(lado) ? media / lado : 0.0;
    return true;
  } catch (TErrorTexto const&) {
    return false;
  }
}

bool TMapa::Projected_Extent(TRectIGd& salida) {
  // Without a projection or a datum the file's own pairs, or plain degrees, serve as plane
  // coordinates. This is not a pure query: it rewrites proy_x and proy_y and refits the matrices.
  if (Projection.Id() == -1 || Datum < 0) {
    for (int32_t i = 0; i < Calibration.Count(); ++i) {
      if (!Calibration.Exists(i)) continue;
      TPuntoUnion& p = Calibration[i];
      if (Projected_Calibration != 0) {
        p.proy_x = p.fichero_x;
        p.proy_y = p.fichero_y;
      } else {
        TPuntoGrados g;
        if (!p.coord.Get_Grados(g, -1)) continue;
        p.proy_x = g.lon;
        p.proy_y = g.lat;
      }
    }
    Fit_Calibration();
  }
  vector3D a, b;
  if (!Pixel_To_Projected(vector2D(0.0, 0.0), a) ||
      !Pixel_To_Projected(vector2D(Bitmap_Width, Bitmap_Height), b))
    return false;
  // The arguments run left, right, top, bottom, and projected y grows upward, so top takes the
  // larger y. Corners (10, 50) and (30, 20) give 10, 30, 50, 20.
  salida = TRectIGd(std::fmin(a.x, b.x), std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmin(a.y, b.y));
  return true;
}

// ---- Conversions ----

bool TMapa::Coord_To_Pixel(TPuntoCoord const& punto, vector2D& pixel) const {
  // Projects the coordinate, applies the matrix and flips y. The result is not limited to the
  // image: a place off the map gives a pixel outside it, and callers such as Contains_Coord test
  // the bounds themselves. On failure the output is left alone.
  if (!punto.Rellenado()) return false;
  vector3D v;
  if (!Projection.Project(punto, v, -1)) return false;
  vector2D const r = Al_Pixel(Proj_To_Pixel.Transform2D(vector2D(v.x, v.y)));
  if (!Finito(r)) return false;
  pixel = r;
  return true;
}

bool TMapa::Pixel_To_Projected(vector2D const& pixel, vector3D& proyectado) const {
  vector2D const r = Pixel_To_Proj.Transform2D(vector2D(pixel.x, -pixel.y));
  if (!Finito(r)) return false;
  proyectado = vector3D(r.x, r.y, 0.0);
  return true;
}

bool TMapa::Pixel_To_Coord(vector2D const& pixel, TPuntoCoordE& punto) const {
  vector3D v;
  if (!Pixel_To_Projected(pixel, v)) return false;
  TPuntoCoordE r;
  if (!Projection.Unproject_E(v, r, -1) || !r.Rellenado()) return false;
  punto = r;
  return true;
}

bool TMapa::Pixel_To_Coord(vector2D const& pixel, TPuntoCoord& punto) const {
  vector3D v;
  if (!Pixel_To_Projected(pixel, v)) return false;
  TPuntoCoord r;
  if (!Projection.Unproject(v, r, -1) || !r.Rellenado()) return false;
  punto = r;
  return true;
}

bool TMapa::Pixel_Rect_To_Coord_Rect(TRectIGd const& pixeles, TRectCoord& salida) const {
  vector3D a, b;
  if (!Pixel_To_Projected(vector2D(pixeles.left, pixeles.top), a) ||
      !Pixel_To_Projected(vector2D(pixeles.right, pixeles.bottom), b))
    return false;
  // The two converted corners can come back in any order, so they are sorted into a proper
  // rectangle before it is unprojected.
  TRectIGd const proyectado(std::fmin(a.x, b.x), std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmin(a.y, b.y));
  TRectCoord r;
  if (!Projection.Unproject_Rect(proyectado, r, -1)) return false;
  salida = r;
  return true;
}

bool TMapa::Incre_Extremos_Pixels(TRectIGd const& pixeles, TRectCoord& rect) const {
  TRectCoord r;
  if (!Pixel_Rect_To_Coord_Rect(pixeles, r)) return false;
  return rect.Extend_By_Rect(r);
}

// The way leads through a geographic coordinate because the map and the view may use different
// projections; no single matrix joins pixel and screen. A view without a projection is refused.
bool TMapa::Pixel_To_Screen(IDCcoord& dc, vector2D const& pixel, vector2D& pantalla) const {
  if (dc.GetProjection() == nullptr) return false;
  TPuntoCoord c;
  if (!Pixel_To_Coord(pixel, c)) return false;
  vector2D r;
  if (!dc.CoordToScreen(c, r)) return false;
  pantalla = r;
  return true;
}

bool TMapa::Screen_To_Pixel(IDCcoord& dc, vector2D const& pantalla, vector2D& pixel) const {
  if (dc.GetProjection() == nullptr) return false;
  TPuntoCoord c;
  if (!dc.ScreenToCoord(pantalla, c)) return false;
  return Coord_To_Pixel(c, pixel);
}

// The margin is in map pixels and widens every side. With a margin of 10, a map of 200 by 100
// gives corners (-10, -10), (210, -10), (210, 110) and (-10, 110). The output is written only when
// all four convert.
bool TMapa::Pixel_Rect_To_Screen(IDCcoord& dc, vector2D pantalla[4], double margen) const {
  double const w = Bitmap_Width, h = Bitmap_Height;
  vector2D const esquinas[4] = {vector2D(-margen, -margen), vector2D(w + margen, -margen),
                                vector2D(w + margen, h + margen), vector2D(-margen, h + margen)};
  vector2D r[4];
  for (int i = 0; i < 4; ++i) {
    if (!Pixel_To_Screen(dc, esquinas[i], r[i])) return false;
  }
  for (int i = 0; i < 4; ++i) pantalla[i] = r[i];
  return true;
}

bool TMapa::Screen_To_Pixel_Quad(IDCcoord& dc, vector2D const pantalla[4], vector2D pixeles[4]) const {
  vector2D r[4];
  for (int i = 0; i < 4; ++i) {
    if (!Screen_To_Pixel(dc, pantalla[i], r[i])) return false;
  }
  for (int i = 0; i < 4; ++i) pixeles[i] = r[i];
  return true;
}

// Mode 1 answers in screen positions, any other mode in the view's projected units. Either way the
// result is the upright box round the four converted corners, so it is larger than the map when
// the map appears turned.
bool TMapa::Screen_Rect(IDCcoord& dc, TRectIGd& salida, int32_t modo) const {
  if (dc.GetProjection() == nullptr) return false;
  double const w = Bitmap_Width, h = Bitmap_Height;
  vector2D const esquinas[4] = {vector2D(0, 0), vector2D(w, 0), vector2D(w, h), vector2D(0, h)};
  vector2D p[4];
  for (int i = 0; i < 4; ++i) {
    if (modo == 1) {
      if (!Pixel_To_Screen(dc, esquinas[i], p[i])) return false;
    } else {
      TPuntoCoord c;
      vector3D v;
      if (!Pixel_To_Coord(esquinas[i], c) || !dc.CoordToProjected(c, v)) return false;
      p[i] = vector2D(v.x, v.y);
    }
  }
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::fmin(x0, p[i].x);
    x1 = std::fmax(x1, p[i].x);
    y0 = std::fmin(y0, p[i].y);
    y1 = std::fmax(y1, p[i].y);
  }
  // Screen rectangles read y down (top the smaller y), projected ones y up.
  salida = modo == 1 ? TRectIGd(x0, x1, y0, y1) : TRectIGd(x0, x1, y1, y0);
  return true;
}

float TMapa::Rotation() const {
  // Subtracting the image of the origin removes the shift and leaves where one unit along
  // projected x points. Its normalised y is the sine of the angle, returned in radians: a step of
  // (0.866, 0.5) gives about 0.524, or 30 degrees.
  vector2D d = Proj_To_Pixel.Transform2D(vector2D(1.0, 0.0)) - Proj_To_Pixel.Transform2D(vector2D(0.0, 0.0));
  if (!d.Normalize() || !(std::fabs(d.y) < 1.0)) return 0.0f;
  return static_cast<float>(std::asin(d.y));
}

// ---- Geometry ----

bool TMapa::Corner_Coords(TPuntoCoordE esquinas[4]) const {
  double const w = Bitmap_Width, h = Bitmap_Height;
  vector2D const pixeles[4] = {vector2D(0, 0), vector2D(w, 0), vector2D(w, h), vector2D(0, h)};
  TPuntoCoordE r[4];
  for (int i = 0; i < 4; ++i) {
    if (!Pixel_To_Coord(pixeles[i], r[i])) return false;
  }
  for (int i = 0; i < 4; ++i) {
    r[i].Clamp();
    r[i].Clamp_Range();
    esquinas[i] = r[i];
  }
  return true;
}

bool TMapa::Edge_Midpoint_Coords(TPuntoCoordE puntos[4]) const {
  double const w = Bitmap_Width, h = Bitmap_Height;
  double const w2 = Bitmap_Width / 2, h2 = Bitmap_Height / 2;
  vector2D const pixeles[4] = {vector2D(w2, 0), vector2D(w, h2), vector2D(w2, h), vector2D(0, h2)};
  TPuntoCoordE r[4];
  for (int i = 0; i < 4; ++i) {
    if (!Pixel_To_Coord(pixeles[i], r[i])) return false;
  }
  for (int i = 0; i < 4; ++i) {
    r[i].Clamp();
    puntos[i] = r[i];
  }
  return true;
}

bool TMapa::Incre_Extremos(TRectCoord& rect) {
  // The sources are tried in order of how closely they describe the map: a clipping border, then
  // the vector data, then the image's corners and edge midpoints. An empty map counts as success
  // and adds nothing.
  if (Es_Vacio()) return true;
  if (Main_Polygon.puntos.Count() > 0 && Polygon_Is_Clip != 0) {
    Main_Polygon.Incre_Extremos(rect);
    return true;
  }
  if (Vector_Map != nullptr) {
    Vector_Map->Incre_Extremos(rect);
    // Vector data that leaves the rectangle invalid is not the end; the corners of the bitmap are
    // used instead.
    if (rect.Is_Valid()) return true;
  }
  double const w = Bitmap_Width, h = Bitmap_Height;
  vector2D const esquinas[4] = {vector2D(0, 0), vector2D(w, 0), vector2D(w, h), vector2D(0, h)};
  bool alguna = false;
  for (vector2D const& e : esquinas) {
    TPuntoCoordE c;
    // A corner the projection cannot turn into a coordinate is passed over, and the method fails
    // only when no corner extends the rectangle.
    if (!Pixel_To_Coord(e, c)) continue;
    c.Clamp();
    c.Clamp_Range();
    if (rect.Extend(c)) alguna = true;
  }
  if (!alguna) return false;
  TPuntoCoordE medios[4];
  // A straight edge of the image can be a curve in coordinates and bulge beyond its two corners,
  // so the midpoints are added too. They are a refinement: if they cannot be worked out, the
  // corners' extent stands.
  if (Edge_Midpoint_Coords(medios)) {
    for (TPuntoCoordE const& m : medios) rect.Extend(m);
  }
  return true;
}

// A border that is only the image rectangle is tested on the pixels: exact, and the image's own edges
// belong to it, where the same rectangle in coordinates would decide them by rounding.
bool TMapa::Contains_Coord(TPuntoCoord const& punto, int32_t flags) {
  try {
    // For a map with sub-maps one hit in any of them is enough, and the map's own border is not
    // consulted.
    if (Hyper_Layers != nullptr && Hyper_Layers->sub_mapas.Count() > 0) {
      for (int32_t i = 0; i < Hyper_Layers->sub_mapas.Count(); ++i) {
        if (Hyper_Layers->sub_mapas.Exists(i) && Hyper_Layers->sub_mapas[i].Contains_Coord(punto, flags)) return true;
      }
      return false;
    }
    if (Vector_Map != nullptr && Vector_Map->Contains_Coord(punto)) return true;
    TPolilineaCoords* poligono = Clip_Polygon(true);
    if (poligono == nullptr) {
      Make_Default_Polygon();
      if (Main_Polygon.puntos.Count() >= 3) poligono = &Main_Polygon;
    }
    // Polygon_Is_Clip has to be read here, after Make_Default_Polygon, since that call may have
    // just set it. When it is 0 the answer comes from the pixel test below.
    if (poligono != nullptr && Polygon_Is_Clip != 0) return poligono->Contains_Point(punto);
    vector2D p;
    if (!Coord_To_Pixel(punto, p)) return false;
    return p.x >= 0 && p.x <= Bitmap_Width && p.y >= 0 && p.y <= Bitmap_Height;
  } catch (TErrorTexto const&) {
    return false;
  }
}

// Four points without the clip flag are taken for the plain image rectangle, which cuts nothing
// off, so nullptr is returned unless the caller accepts any border. A border of three, five or
// more points is returned whatever the flag says.
TPolilineaCoords* TMapa::Clip_Polygon(bool cualquiera) {
  int32_t const n = Main_Polygon.puntos.Count();
  if (n < 3) return nullptr;
  if (n == 4 && !cualquiera && Polygon_Is_Clip == 0) return nullptr;
  return &Main_Polygon;
}

void TMapa::Make_Default_Polygon() {
  if (Main_Polygon_Bitmap.Count() == 0) {
    double const w = Bitmap_Width, h = Bitmap_Height;
    Main_Polygon_Bitmap.Insert(new vector2D(0, 0));
    Main_Polygon_Bitmap.Insert(new vector2D(w, 0));
    Main_Polygon_Bitmap.Insert(new vector2D(w, h));
    Main_Polygon_Bitmap.Insert(new vector2D(0, h));
    Polygon_Is_Clip = 0;
  } else {
    Polygon_Is_Clip = 1;
  }
  Polygon_From_Bitmap();
}

void TMapa::Polygon_From_Bitmap() {
  int32_t const n = Main_Polygon_Bitmap.Count();
  if (n == 0) return;
  // The vertices are gathered apart first. If one cannot be converted the border ends up empty,
  // not a shape with a corner missing. The matrices must be fitted before, and an empty pixel
  // border leaves the old coordinate border in place.
  VectorQ<TPuntoCoord> puntos;
  bool todos = true;
  for (int32_t i = 0; i < n && todos; ++i) {
    TPuntoCoord c;
    todos = Main_Polygon_Bitmap.Exists(i) && Pixel_To_Coord(Main_Polygon_Bitmap[i], c);
    c.altitud = -1.0f;
    if (todos) puntos.Insert(new TPuntoCoord(c), i);
  }
  Main_Polygon.Vacia();
  if (!todos) return;
  for (int32_t i = 0; i < puntos.Count(); ++i) Main_Polygon.puntos.Insert(new TPuntoCoord(puntos[i]), i);
  Main_Polygon.Update_Extent();
  Main_Polygon.tipo = TPolilineaCoords::kLineaCerrada;
}

void TMapa::Bitmap_From_Polygon() {
  int32_t const n = Main_Polygon.puntos.Count();
  if (n == 0) return;
  // The reverse of Polygon_From_Bitmap with a looser rule: a vertex that has no pixel is left out
  // and the others are kept, so the pixel border can have fewer points than the coordinate one.
  Main_Polygon_Bitmap.Clear(true);
  for (int32_t i = 0; i < n; ++i) {
    vector2D p;
    if (Main_Polygon.puntos.Exists(i) && Coord_To_Pixel(Main_Polygon.puntos[i], p))
      Main_Polygon_Bitmap.Insert(new vector2D(p));
  }
}

void TMapa::Update_Whole_World() {
  // The flag is cleared first, so each early return means not whole-world. The corners together
  // must pass all four limits: longitudes -180 to 180 with latitudes -85 to 85 qualify, while
  // latitudes -60 to 75 do not, as the south falls short of -70.
  Whole_World = 0;
  int const id = Projection.Id();
  if (id != 1 && id != 2) return;
  TPuntoCoordE esquinas[4];
  if (!Corner_Coords(esquinas)) return;
  bool oeste = false, este = false, sur = false, norte = false;
  for (TPuntoCoordE const& e : esquinas) {
    TPuntoGrados g;
    if (!e.Get_Grados(g, -1)) return;
    oeste = oeste || g.lon < -kLonMundo;
    este = este || g.lon > kLonMundo;
    sur = sur || g.lat < -kLatMundo;
    norte = norte || g.lat > kLatMundo;
  }
  if (oeste && este && sur && norte) Whole_World = 1;
}

// ---- Resolution ----

float TMapa::Pixels_Per_Metre(int32_t modo) {
  if (Vector_Map != nullptr) {
    float m = Vector_Map->Get_Detail_Factor();
    // The floor applies only in mode 1 with the matching setting: a detail of 2 metres per pixel
    // is raised to 5, and the answer drops from 0.5 to 0.2 pixels per metre.
    if (modo == 1 && m < kMinimoRasterizado && Config_Rasterizado() == 1) m = kMinimoRasterizado;
    // A vector map that gives no scale yet leaves the answer to the calibration.
    if (m > kMinimoResolucion) return 1.0f / m;
  }
  if (Cached_Pixels_Per_Metre > 0) return Cached_Pixels_Per_Metre;
  if (Whole_World != 0) {
    TPuntoCoord este, oeste;
    este.Set_Grados(TPuntoGrados(90.0, 0.0));
    oeste.Set_Grados(TPuntoGrados(-90.0, 0.0));
    vector2D a, b;
    TDatum const* datum = Datums_Engine().Find_Index(Datum);
    if (datum != nullptr && Coord_To_Pixel(este, a) && Coord_To_Pixel(oeste, b)) {
      // The two points lie 180 degrees apart on the equator, so the ground between them is half
      // the circumference, pi times the semi-major axis. With an axis of 6378137 m and 1024 pixels
      // between them the result is about 0.0000511. It is not cached.
      return static_cast<float>((a - b).Length() / (datum->a * M_PI));
    }
  }
  if (Calibration.Count() < 2 || !Calibration.Exists(0) || !Calibration.Exists(1)) return 1.0f;
  TPuntoUnion const& p0 = Calibration[0];
  TPuntoUnion const& p1 = Calibration[1];
  double const d_pix = std::hypot(p1.pixel_x - p0.pixel_x, p1.pixel_y - p0.pixel_y);
  double d_proj = std::hypot(p1.proy_x - p0.proy_x, p1.proy_y - p0.proy_y);
  if (Whole_World == 0) {
    double kx = 1.0, ky = 1.0;
    Projection.Scale_Factors(p0.coord_vista.Get_Coord(), kx, ky);
    d_proj *= (kx + ky) / 2.0;
  }
  // A projected distance below 1 counts as 1, so points that coincide cannot cause a division by
  // zero.
  double const r = d_pix / std::fmax(d_proj, 1.0);
  // Written as a negated comparison so that NaN is caught as well. The fallback of 1 is returned
  // without being cached, so a later call tries again.
  if (!(std::fabs(r) >= kMinimoResolucion)) return 1.0f;
  Cached_Pixels_Per_Metre = static_cast<float>(r);
  return Cached_Pixels_Per_Metre;
}

float TMapa::Metres_Per_Pixel() {
  if (Vector_Map != nullptr) return Vector_Map->Get_Detail_Factor();
  float const r = Pixels_Per_Metre(0);
  return r > kMinimoResolucion ? 1.0f / r : r;
}

float TMapa::Pixels_Per_Metre_At(int32_t modo, TPuntoCoord const* punto) {
  float r = Pixels_Per_Metre(modo);
  if (punto == nullptr) return r;
  // Asking about a point can load the image, because only the image knows its level there. A
  // failed load is ignored and the plain resolution is returned.
  if (Image == nullptr && (Bitmap_Data != nullptr || !Bitmap_Data_Text.IsEmpty())) {
    DString error;
    bool falta = false;
    Load_Image(1, error, &falta, 0, nullptr, Tipo_Obj() == 21 ? "/nocache" : nullptr);
  }
  if (Image != nullptr && Image->EsDinamico()) {
    vector2D p;
    if (Coord_To_Pixel(*punto, p)) {
      int const z = Image->visor->Get_Level_At(TPointIG(p));
      // Each level halves the resolution, so level 3 divides by 8. Levels of 32 and above are
      // ignored because shifting a 32-bit value that far is undefined.
      if (z > 0 && z < 32) r /= static_cast<float>(uint32_t{1} << z);
    }
  }
  return r;
}

float TMapa::Get_Detail_Level(TPuntoCoord const* punto) {
  if (Vector_Map != nullptr && Image_File.IsEmpty()) {
    float const f = Vector_Map->Get_Detail_Factor();
    if (f > kMinimoResolucion) return 1.0f / f;
  }
  return Pixels_Per_Metre_At(0, punto);
}

// ---- Blank maps ----

bool TMapa::Make_Blank(TRectCoord const& rect, int32_t max_ancho, int32_t max_alto, TProyeccion const* proyeccion) {
  Fit_Mode = 1;
  Datum = Datum_Configurado();
  // Only the two corners calibrate a blank map; points left from before would pull the fit.
  while (Calibration.Count() > 2) Calibration.Delete_At(Calibration.Count() - 1);
  while (Calibration.Count() < 2) Calibration.Insert(new TPuntoUnion);
  TPuntoUnion& p0 = Calibration[0];
  TPuntoUnion& p1 = Calibration[1];
  p0 = TPuntoUnion();
  p1 = TPuntoUnion();
  p0.coord = rect.esquina1;
  p1.coord = rect.esquina2;
  // Northings on one scale across the equator: a southern band's false northing is no latitude.
  bool polar = false;
  for (TPuntoCoordE const* e : {&rect.esquina1, &rect.esquina2}) {
    TPuntoUTM utm;
    if (!e->Get_UTM(utm, -1)) continue;
    utm.Continuous_North();
    if (std::fabs(utm.y) > kNorteExtremo) polar = true;
  }
  // The given projection is kept unless it is empty, or is number 2 on a rectangle that reaches
  // too far north or south. The replacement is then number 1 for such rectangles and number 2 for
  // the rest.
  if (proyeccion != nullptr && !proyeccion->Is_Empty() && !(proyeccion->Id() == 2 && polar)) {
    // The caller may pass the map's own projection, which must not be assigned to itself.
    if (proyeccion != &Projection) Projection.Assign(proyeccion);
  } else {
    Projection.Release();
    Projection.Create(polar ? 1 : 2);
  }
  // The pixel positions depend on the projected proportions, which are known only after the check,
  // so they start at zero and are set further down, before the fit.
  p0.pixel_x = p0.pixel_y = 0.0;
  p1.pixel_x = p1.pixel_y = 0.0;
  DString error;
  if (!Check_Calibration(error)) return false;
  float dx = static_cast<float>(p1.proy_x - p0.proy_x);
  float dy = static_cast<float>(p1.proy_y - p0.proy_y);
  if (std::fabs(dx) < kMinimoLado) dx = kMinimoLado;
  if (std::fabs(dy) < kMinimoLado) dy = kMinimoLado;
  double const sx = max_ancho / std::fabs(static_cast<double>(dx));
  double const sy = max_alto / std::fabs(static_cast<double>(dy));
  double w = 0.0, h = 0.0;
  // The smaller scale decides, so the whole rectangle fits inside both limits and keeps its
  // proportions. For 2000 by 1000 units and limits of 1000 by 1000, sx is 0.5 and sy is 1, which
  // gives 1000 by 500 pixels.
  if (sx < sy) {
    if (sy < kMinimoEscalaBlanco) return false;
    w = max_ancho;
    h = max_alto * sx / sy;
  } else {
    if (sx < kMinimoEscalaBlanco) return false;
    w = max_ancho * sy / sx;
    h = max_alto;
  }
  // The first corner goes to the bottom left and the second to the top right, so the rectangle is
  // expected with its south-west corner first.
  p0.pixel_x = 0.0;
  p0.pixel_y = h;
  p1.pixel_x = w;
  p1.pixel_y = 0.0;
  Bitmap_Width = TruncaIG(w);
  Bitmap_Height = TruncaIG(h);
  // A map that has a sub-map container keeps its name and image file and is not marked blank.
  if (Hyper_Layers == nullptr) {
    Blank = 1;
    nom = Untitled_Map_Name();
    Image_File.Empty();
  }
  return Fit_Calibration();
}

bool TMapa::Make_Blank_For_Vector_Map() {
  if (Vector_Map == nullptr) return false;
  TRectCoord extension;
  if (!Vector_Map->Incre_Extremos(extension) || !extension.Is_Valid()) return false;
  double ancho = extension.Width_Metres(), alto = extension.Height_Metres();
  // Data with little or no extent, such as a single point, would leave no usable frame, so the
  // rectangle is widened and its sides are measured again.
  if (ancho < kMinimoMarco || alto < kMinimoMarco) {
    extension.Inflate(static_cast<float>(kMinimoMarco));
    ancho = extension.Width_Metres();
    alto = extension.Height_Metres();
  }
  if (!(ancho > 0) || !(alto > 0)) return false;
  double const m = Vector_Map->Get_Detail_Factor();
  int32_t max_ancho = 1000, max_alto = 1000;
  if (m > kMinimoDetalle) {
    // The detail factor is in metres per pixel, so an area of 3000 by 2000 m at 2 gives limits of
    // 1500 by 1000 pixels.
    max_ancho = TruncaIG(ancho / m);
    max_alto = TruncaIG(alto / m);
  }
  // A projection chosen for viewing takes precedence over the one the vector data came with.
  TProyeccion const* proyeccion = Projection_To_View != nullptr ? Projection_To_View : Vector_Map->Get_Projection();
  TStringNomFitx const nombre(nom);
  bool const hecho = Make_Blank(extension, max_ancho, max_alto, proyeccion);
  // Make_Blank renames the map as untitled and marks it blank. Both are undone here, also after a
  // failure, because this map has content and keeps its identity.
  nom = nombre;
  Blank = 0;
  return hecho;
}

bool TMapa::Make_From_Three_Points(TPuntoCoord const coords[3], vector2D const pixeles[3],
                                   TProyeccion const& proyeccion) {
  nom.Empty();
  Fit_Mode = 1;
  // The three coordinates are taken to be in the configured datum; with the same value in Datum
  // the check converts nothing.
  Datum = Datum_Configurado();
  Projection.Assign(&proyeccion);
  while (Calibration.Count() < 3) Calibration.Insert(new TPuntoUnion);
  for (int i = 0; i < 3; ++i) {
    TPuntoUnion& p = Calibration[i];
    p = TPuntoUnion();
    p.coord.Set_Coord(coords[i]);
    p.pixel_x = pixeles[i].x;
    p.pixel_y = pixeles[i].y;
  }
  DString error;
  bool const correcto = Check_Calibration(error);
  if (correcto) {
    Bitmap_Width = kLadoTresPuntos;
    Bitmap_Height = kLadoTresPuntos;
    Image_File.Empty();
    // The fit has to follow the check, which projects the three points it uses.
    Fit_Calibration();
  }
  return correcto;
}
