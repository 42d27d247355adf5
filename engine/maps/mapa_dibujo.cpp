// How one map puts itself on a map view: visibility by scale and orientation, the part of the image the
// view shows asked from its raster viewer, drawn with transparency, alpha and a projection change, its
// vector map and a hypermap's layers, its outline and whether it covers the whole view.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "engine/base/var_config.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/mapa_ajustes.h"
#include "engine/maps/raster/informe_raster.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/graphics/zoom_scrolls.h"

namespace {

constexpr double kDosPi = 2.0 * M_PI;
constexpr int32_t kInformeProgreso = 4;
constexpr int32_t kInformeExcepcion = 11001;

// Settings used until others are bound. The pointers below never hold null, so the getters can
// dereference them without a test.
TboolConfig g_grid_dem_propio(false);
TcolorConfig g_color_marco_propio(false, nullptr, nullptr, nullptr, TColorIG(80, 80, 80));
std::atomic<TboolConfig*> g_grid_dem{&g_grid_dem_propio};
std::atomic<TcolorConfig*> g_color_marco{&g_color_marco_propio};

// The difference of two angles folded into (-pi, pi].
double Diferencia_Angulo(double a, double b) {
  // fmod leaves a value between -2pi and 2pi, so one correction is enough. For 350 and 10 degrees
  // the difference 340 becomes -20, and exactly -pi becomes pi.
  double d = std::fmod(a - b, kDosPi);
  if (d <= -M_PI) d += kDosPi;
  if (d > M_PI) d -= kDosPi;
  return d;
}

// The smallest integer rectangle holding the points.
TRectIG Envolvente(vector2D const* p, int n) {
  // Takes the first point as the start, so n must be at least 1.
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  // Clamping comes before the cast because converting a double beyond the int32_t range is
  // undefined. With limits of 1e9 the largest width is 2e9, which still fits in an int32_t.
  auto entero = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
  return TRectIG(entero(std::floor(x0)), entero(std::floor(y0)), entero(std::ceil(x1)), entero(std::ceil(y1)));
}

// (x, y) to (x, -y): image pixels (y down) to the fitted plane of the calibration (y up).
TMatriz3 Invierte_Y() {
  // Only the y row is replaced; the rest relies on a new TMatriz3 being the identity.
  TMatriz3 m;
  m.SetRow(1, vector3D(0.0, -1.0, 0.0));
  return m;
}

}  // namespace

// Only the addresses are kept, so the bound settings must outlive all drawing. Passing null goes
// back to the file's own defaults.
void Bind_Map_Drawing_Settings(TboolConfig* pintar_grid_dem, TcolorConfig* color_marco) {
  g_grid_dem.store(pintar_grid_dem != nullptr ? pintar_grid_dem : &g_grid_dem_propio);
  g_color_marco.store(color_marco != nullptr ? color_marco : &g_color_marco_propio);
}
TboolConfig& Pintar_Grid_Todo_DEM_Setting() { return *g_grid_dem.load(); }
TcolorConfig& Color_Marco_Mapas_Setting() { return *g_color_marco.load(); }

// Draws the map as an element of a flat view, and does nothing in other modes. The outline comes
// first, so with bit 4 the map is painted over it.
void TMapa::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) {
  if (dc.mode != 0) return;
  if (modo != 0) Draw_Outline(dc, modo);
  if ((modo & 4) != 0) Paint(dc, nullptr, 0, true, nullptr, 0, params, 0, 255);
  if (Vector_Map != nullptr) Vector_Map->Pinta_Elemento(dc, modo, tiempo, params);
}

// Draws the image, then the vector map, then the hypermap's layers, each over the one before. The
// answer tells whether there was something to draw.
bool TMapa::Paint(IDCcoord& dc, DString*, int32_t, bool halftone, TMonitorProc* monitor, int32_t,
                  TParamsSubTDib* params, int32_t, uint32_t mascara_partes) {
  float const metros = dc.UnitsPerPixel();
  float const rotacion = dc.GetRotation();
  if ((flags & kFlagVisible) == 0 || !Visible_At_Scale(metros, rotacion)) return false;
  // The loaded-map set draws the sub-maps.
  if (Hyper_Layers != nullptr && Hyper_Layers->sub_mapas.Count() > 0) return false;
  if (Tipo_Obj() == TipoObj_Relieve && !Pintar_Grid_Todo_DEM_Setting()) return false;
  // Stays true when the mask leaves the image out, so such a call still reports success.
  bool imagen = true;
  if ((mascara_partes & 1) != 0) imagen = Draw_Image(dc, halftone, monitor, params);
  bool vectorial = false;
  if (Vector_Map != nullptr) {
    Vector_Map->Paint_Levels(dc, mascara_partes);
    vectorial = true;
  }
  if (Hyper_Layers != nullptr) {
    VectorP<TElementoGPS>& capas = Hyper_Layers->capas;
    // Goes from the last layer to the first, which leaves layer 0 on top.
    for (int32_t i = capas.Count() - 1; i >= 0; --i) {
      if (capas.Exists(i)) capas[i].Pinta_Elemento(dc, 0, TTemps64_UTC(), nullptr);
    }
  }
  Last_Paint = Tick_Vista();
  return imagen || vectorial;
}

// Takes the scale in units per pixel and the rotation in radians. With Max_Zoom 10 and Min_Zoom 2,
// a map shows at 5 but not at 15 or 1. A limit of zero or below does not apply.
bool TMapa::Visible_At_Scale(float m, float r) {
  if ((flags & kFlagVisible) == 0) return false;
  // A negative angle or half range switches this test off. The comparison is strict, so a half
  // range of 0 hides the map at every rotation.
  if (Orientation > -0.5f && Orientation_Half_Range > -0.5f &&
      !(std::fabs(Diferencia_Angulo(r, Orientation)) < Orientation_Half_Range))
    return false;
  if (Max_Zoom < -0.1f && Min_Zoom < -0.1f) return true;
  if (Max_Zoom > 1e-6f && m > Max_Zoom) return false;
  if (Min_Zoom > 1e-6f && m < Min_Zoom) return false;
  return true;
}

bool TMapa::Draw_Image(IDCcoord& dc, bool halftone, TMonitorProc* monitor, TParamsSubTDib* params) {
  // A map whose image comes from its inline description has no image file and is drawn all the same.
  if (Image == nullptr) return false;
  // Rejects a map that has a name but neither an image file nor an inline description. A map
  // without a name passes.
  if (Image_File.IsEmpty() && Bitmap_Data_Text.IsEmpty() && !nom.IsEmpty()) return false;
  bool const avanzado = dc.AdvRenderizer_Enabled();
  if (avanzado && Drawn_Image != static_cast<TDibIG*>(Image)) {
    // A bitmap owned apart would be lost once the image takes its place.
    delete Drawn_Image;
    Drawn_Image = Image;
  }
  if (Drawn_Image == nullptr) return false;
  // The advanced renderer turns a bitmap top-down as it first draws it; done here, the image rows and
  // the source rectangle agree from the start.
  if (avanzado && !Drawn_Image->EsDinamico() && Drawn_Image->Height() > 0) Drawn_Image->SetYDirection(false, 0);
  TRectIG origen, destino;
  // The mark is raised only around this call and is lowered before the test below, so that no
  // early return leaves it set.
  dc.computing_rects = 1;
  bool const rects = Compute_Draw_Rects(dc, origen, destino);
  dc.computing_rects = 0;
  if (!rects || origen.Width() <= 0 || origen.Height() <= 0) return false;
  dc.SetHalftoneMode(halftone);
  // A positive height means rows stored from the bottom up, while the source rectangle counts from
  // the top, so it is flipped to match.
  if (Drawn_Image->Height() > 0) origen.FlipaY(Drawn_Image->AHeight());

  TParamsSubTDib peticion;
  // The caller's values are copied first; those assigned below override them, and the rest reach
  // the image unchanged.
  if (params != nullptr) peticion = *params;
  Progress_Callback = [](void* mapa, float f) { static_cast<TMapa*>(mapa)->Report_Progress(f); };
  Progress_Callback_User = this;
  // This bitmap and the matrices below are locals to which peticion points, so nothing may use
  // those pointers after this call returns.
  TDibIG producida;
  bool const interactua = dc.IsInteracting();
  peticion.dib = &producida;
  peticion.dc = &dc;
  peticion.estado_interaccion = interactua ? 1 : 0;
  peticion.monitor = monitor;
  peticion.progreso_callback = &progreso_celdas_;
  if (dc.display_scale > 2) peticion.multithread = 0;
  peticion.estado_resultado = 0;
  peticion.solo_buscar = interactua ? 1 : 0;
  peticion.usar_transformacion_2d = 0;
  peticion.valor_display = Alpha;
  peticion.modo_dibujo = dc.mode;

  TMatriz3 S, P;
  TMatriz4 modelo_3d;
  double proyeccion_s[9];
  bool matriz = avanzado;
  if (avanzado) {
    TMatriz3 M;
    TProyeccion const* vista = dc.GetProjection();
    // When the view has no projection or the same one as the map, M stays the identity and no fit
    // is needed.
    if (vista != nullptr && *vista != Projection) {
      // The fit is made over the part of the view the image can fill.
      TRectIGd zona, de_imagen;
      // A smaller area gives a closer fit. The view's area is cut to the image's when they
      // overlap; if the view's cannot be projected, the image's is used alone.
      bool const hay_vista = vista->Project_Rect(dc.visible_area, zona, -1);
      TRectCoord imagen;
      if (Pixel_Rect_To_Coord_Rect(TRectIGd(0.0, Bitmap_Width, 0.0, Bitmap_Height), imagen) &&
          vista->Project_Rect(imagen, de_imagen, -1)) {
        TRectIGd comun;
        if (!hay_vista) {
          zona = de_imagen;
        } else if (zona.Intersect(de_imagen, comun)) {
          zona = comun;
        }
      }
      TMatriz3 vista_a_mapa;
      // The fit goes from the view to the map, and its inverse M from the map to the view. If
      // either step fails, the image is drawn by its rectangles without a matrix.
      if (!TProyeccion::Transform_To(zona, *vista, -1, Projection, -1, vista_a_mapa) || !vista_a_mapa.Invert(M))
        matriz = false;
    }
    if (matriz) {
      peticion.usar_transformacion_2d = 1;
      // Read from right to left: image pixel with y down, y turned up, map plane, view plane. S
      // adds the step to the screen. Changing the order of the factors breaks the placement.
      P = M * Pixel_To_Proj * Invierte_Y();
      S = dc.ground * P;
      // Flattens the matrix row by row: row 1, column 2 goes to index 5.
      for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 3; ++c) proyeccion_s[f * 3 + c] = S.m[f][c];
      peticion.transformacion_2d = &S;
      peticion.proyeccion = proyeccion_s;
      peticion.transformacion_modelo_3d = &P;
      if (peticion.modo_dibujo != 0) {
        TMatriz4 p4;
        p4.FromMatriz3(P);
        modelo_3d = dc.world_to_screen * p4;
        peticion.matriz_vista_3d = &modelo_3d;
        peticion.servidor_alturas = dc.terrain;
        // The lower bound on the scale prevents a division by zero.
        peticion.escala = Pixels_Per_Metre(0) / std::max(dc.GetScale(), 1e-8f);
        TMatriz3 P_inversa;
        // The eye and the corners of the visible ground are turned into image pixels. Slots 0 and
        // 1 hold the eye and 2 to 9 the four corners: corner 3 goes to 8 and 9.
        if (P.Invert(P_inversa)) {
          vector2D const ojo = P_inversa.Transform2D(vector2D(dc.eye.x, dc.eye.y));
          peticion.geometria_vista[0] = ojo.x;
          peticion.geometria_vista[1] = ojo.y;
          for (int i = 0; i < 4; ++i) {
            vector2D const q = P_inversa.Transform2D(dc.visible_quad[i]);
            peticion.geometria_vista[2 + 2 * i] = q.x;
            peticion.geometria_vista[3 + 2 * i] = q.y;
          }
        }
        // Numbers the quarter turn nearest to the rotation. For -10 degrees, giro becomes 350, and
        // (350 + 45) / 90 gives 4, which the mask folds to 0; 100 degrees gives 1.
        double giro = std::fmod(static_cast<double>(dc.GetRotation()), kDosPi);
        if (giro < 0.0) giro += kDosPi;
        peticion.cuadrante_vista = (static_cast<int32_t>((giro * 180.0 / M_PI + 45.0) / 90.0)) & 3;
      }
    }
  }

  // The image answers the produced area in the rectangle it is handed.
  TRectIG pedido = origen;
  Image->Genera_SubTdib2(destino, pedido, peticion);
  // A view that sets keep_progress leaves the map's progress figures as they were.
  if (dc.keep_progress == 0) {
    Load_Progress = static_cast<float>(peticion.calidad_media);
    Load_Progress_2 = static_cast<float>(peticion.escala_tile);
  }
  if (params != nullptr) {
    // The pointers into this call's locals are not handed back.
    TParamsSubTDib const original = *params;
    *params = peticion;
    params->dib = original.dib;
    params->progreso_callback = original.progreso_callback;
    params->transformacion_2d = original.transformacion_2d;
    params->proyeccion = original.proyeccion;
    params->transformacion_modelo_3d = original.transformacion_modelo_3d;
    params->matriz_vista_3d = original.matriz_vista_3d;
  }

  TDibIG* dibujo = Drawn_Image;
  TRectIG fuente = origen;
  // With this result nothing is left to stretch here, and the draw counts as done.
  if (peticion.estado_resultado == 2) return true;
  // The image has filled producida, which is used whole as the source in place of the map's own
  // bitmap.
  if (peticion.estado_resultado == 1) {
    dibujo = &producida;
    fuente = TRectIG(0, 0, producida.Width(), producida.AHeight());
    if (matriz && producida.Width() > 0) {
      // S expects full image pixels, so produced pixels are first scaled and then moved to the
      // area's corner. An area 1000 wide produced at 250 gives a scale of 4: produced x 10 becomes
      // origen.left + 40.
      double const escala = static_cast<double>(origen.Width()) / producida.Width();
      S = S * TMatriz3::Translation(vector2D(origen.left, origen.top)) * TMatriz3::Scaling(escala);
    }
  }
  TAdvStetchDIBitsData datos;
  TColorIG const* clave = params != nullptr ? params->color_transparente : nullptr;
  if (clave != nullptr) {
    datos.flags = 1;
    datos.transparente = *clave;
  }
  // Bit 1 stands for the colour key and bit 2 for alpha, so both together give 3. The alpha is
  // read back from the request, because the image may have changed it.
  if (Alpha != 255) {
    datos.flags = clave != nullptr ? 3 : 2;
    datos.alpha = peticion.valor_display;
  }
  // A dynamic image is placed by its rectangles even when a matrix was computed.
  if (matriz && !Drawn_Image->EsDinamico()) {
    datos.flags |= 32;
    datos.matriz = &S;
  }
  return dc.StretchDIBits_Adv(destino, fuente, *dibujo, &datos);
}

// Finds the part of the image to read, in pixels with y down, and where it goes on the screen. On
// false neither output has been changed.
bool TMapa::Compute_Draw_Rects(IDCcoord& dc, TRectIG& origen, TRectIG& destino) {
  TRectIG const cliente = dc.GetClientRectV();
  if (dc.mode != 0) {
    TProyeccion const* vista = dc.GetProjection();
    if (vista == nullptr) return false;
    // In the other modes the corners of the visible ground are taken back to image pixels. Their
    // envelope, cut to the bitmap, is the source, and the whole client area is the target.
    vector2D pixeles[4];
    for (int i = 0; i < 4; ++i) {
      TPuntoCoord c;
      if (!vista->Unproject(vector3D(dc.visible_quad[i].x, dc.visible_quad[i].y, 0.0), c, -1) ||
          !Coord_To_Pixel(c, pixeles[i]))
        return false;
    }
    TRectIG r;
    if (!TRectIG::Intersect(Envolvente(pixeles, 4), TRectIG(0, 0, Bitmap_Width, Bitmap_Height), r)) return false;
    origen = r;
    destino = cliente;
    return true;
  }
  if (Drawn_Image == nullptr) return false;
  double const w = Drawn_Image->Width();
  double const h = Drawn_Image->AHeight();
  if (w < 0.0 || !(h > 0.0)) return false;
  vector2D p[5];
  // Two opposite corners bound an image that lies straight on the screen. The advanced renderer
  // may turn or bend it, so the other corners and the middle of the top edge are added.
  if (!Pixel_To_Screen(dc, vector2D(0.0, 0.0), p[0]) || !Pixel_To_Screen(dc, vector2D(w, h), p[1])) return false;
  int n = 2;
  if (dc.AdvRenderizer_Enabled()) {
    if (!Pixel_To_Screen(dc, vector2D(w, 0.0), p[2]) || !Pixel_To_Screen(dc, vector2D(0.0, h), p[3]) ||
        !Pixel_To_Screen(dc, vector2D(w / 2.0, 0.0), p[4]))
      return false;
    n = 5;
  }
  TRectIG d;
  if (!TRectIG::Intersect(Envolvente(p, n), cliente, d)) return false;
  vector2D const esquinas[4] = {vector2D(cliente.left, cliente.top), vector2D(cliente.right, cliente.top),
                                vector2D(cliente.right, cliente.bottom), vector2D(cliente.left, cliente.bottom)};
  vector2D pixeles[4];
  // Going back from the client corners limits the source to what the view shows, so a close view
  // of a huge image asks for a small part of it.
  if (!Screen_To_Pixel_Quad(dc, esquinas, pixeles)) return false;
  TRectIG o;
  if (!TRectIG::Intersect(Envolvente(pixeles, 4), TRectIG(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)), o))
    return false;
  origen = o;
  destino = d;
  return true;
}

void TMapa::Draw_Outline(IDCcoord& dc, int32_t flags_marco) {
  if (dc.mode == 2) return;
  // Bit 1 wins over bit 2, so a mode of 3 gives red. Without either, as with mode 4, the
  // configured colour is used.
  TColorIG color = (flags_marco & 1) != 0   ? TColoresIG::F_LtRed()
                   : (flags_marco & 2) != 0 ? TColoresIG::F_LtBlue()
                                            : Color_Marco_Mapas_Setting().AsTColorIG();
  try {
    dc.SetPen(color, 1, 0);
    // The default border is made only for a map without a vector map, and the count is tested
    // again below because it may still have no points.
    if (Main_Polygon.puntos.Count() == 0 && Vector_Map == nullptr) {
      Make_Default_Polygon();
      Main_Polygon_Bitmap.Clear(true);
    }
    if (Main_Polygon.puntos.Count() > 0) {
      // Must come before estilo is used. The colour is written into the polygon's own style and
      // stays there after the draw.
      Main_Polygon.Ensure_Style();
      Main_Polygon.estilo->color_linea = color;
      Main_Polygon.tipo = TPolilineaCoords::kLineaCerrada;
      Main_Polygon.Draw(dc, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true);
      return;
    }
    vector2D p[4];
    if (!Pixel_Rect_To_Screen(dc, p, 0.0)) return;
    TPointIG q[5];
    for (int i = 0; i < 4; ++i) q[i] = TPointIG(TruncaIG(p[i].x), TruncaIG(p[i].y));
    // The first corner is repeated as the fifth point to close the frame.
    q[4] = q[0];
    dc.Polyline(q, 5, nullptr, 1, false);
  } catch (std::exception const&) {
    // A border that cannot be drawn leaves the rest of the view to be drawn.
  }
}

// Answers true only when the map surely hides what lies beneath it. Every doubt, such as a border
// point that cannot be projected, gives false, which costs only extra drawing.
bool TMapa::Covers_View(IDCcoord& dc) {
  if (Blank != 0 || Semi_Transparent != 0) return false;
  // A colour key makes holes in the image as a transparent raster does.
  if (Transparent_Colour != -1 || (Image != nullptr && Image->EsTransparente())) return false;
  if (!Visible_At_Scale(dc.UnitsPerPixel(), dc.GetRotation())) return false;
  TPolilineaCoords* borde = Clip_Polygon(true);
  if (borde == nullptr) return false;
  int32_t const n = borde->puntos.Count();
  TPointIG* pts = dc.SetBufferPoints(n + 1);
  if (pts == nullptr) return false;
  for (int32_t i = 0; i < n; ++i) {
    vector2D v;
    if (!dc.CoordToScreen(borde->puntos[i], v)) return false;
    pts[i] = TPointIG(TruncaIG(v.x), TruncaIG(v.y));
  }
  // The mode is set just for this polygon and put back before the result is examined, so later
  // drawing is not affected.
  dc.SetStencilMode(3);
  int const r = dc.Polygon(pts, n, false);
  dc.SetStencilMode(0);
  return r == 2;
}

// Without a sink nothing happens, not even the update of Load_Progress. A negative fraction
// reaches the sink but leaves the stored progress alone.
void TMapa::Report_Progress(float fraccion) {
  if (Progress_Sink == nullptr) return;
  if (fraccion >= 0.0f) Load_Progress = fraccion;
  // An exception from the sink is reported and stopped here, so it does not unwind through the
  // image code that called back.
  try {
    Progress_Sink->Progress_Report(kInformeProgreso, fraccion);
  } catch (...) {
    Report_Raster_Error(kInformeExcepcion, "EvEndChart undef exception");
  }
}

// Static form for callbacks that carry a void*, which must point to the TMapa itself.
void TMapa::Progreso_Celdas(void* mapa, double fraccion) {
  static_cast<TMapa*>(mapa)->Report_Progress(static_cast<float>(fraccion));
}
