/*
 * Implements the map element, which can hold a raster image, a vector map, and a set of sub-maps
 * and layers. Reading a file clears the border and bitmap size, lets the extension choose a
 * reader, then fits the calibration, settles the border and works out the kind flags. The raster
 * image is loaded by a separate step that needs the read to have succeeded first. The remaining
 * methods answer the element tree (names, children, drags, edits, searches) according to which of
 * those parts the map holds.
 */
#include "engine/maps/mapa.h"

#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/datum.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// The field of the map's visibility, the only one the user edits on a map.
constexpr TEnumCampo kCampoVisible = 2708;

// The creator in force until another is installed. The map owns the result and deletes it.
TMapaVectorialBase* Creador_Propio(TMapa& mapa) { return new TMapaVectorialFast(&mapa); }

TCreadorMapaVectorial g_creador = Creador_Propio;

// `lista` must end with nullptr: apart from a match, that is what stops the loop.
bool Extension_Es(DString const& nombre, char const* const* lista) {
  TStringNomFitx const fitx(nombre);
  for (char const* const* e = lista; *e != nullptr; ++e) {
    if (fitx.es_extension(*e)) return true;
  }
  return false;
}

}  // namespace

// Null restores the default creator, so g_creador is never null and Create_Vector_Map calls it
// without a test. The previous creator is returned so that a caller can put it back.
TCreadorMapaVectorial Set_Vector_Map_Creator(TCreadorMapaVectorial creador) {
  TCreadorMapaVectorial const anterior = g_creador;
  g_creador = creador != nullptr ? creador : Creador_Propio;
  return anterior;
}

DString const& Untitled_Map_Name() { return TIdiomaDefGPS::Texto('K', 143); }

// ---- TPuntosUnion, THyperMapLayers ----

TPuntosUnion::TPuntosUnion() : VectorP<TPuntoUnion>(2, 8, true) {
  Insert(new TPuntoUnion);
  Insert(new TPuntoUnion);
}

THyperMapLayers::THyperMapLayers() : sub_mapas(10, 10, true), capas(3, 10, true) {}

// Clearing by hand fixes the order, layers before sub-maps, whatever the order in which the
// members are declared.
THyperMapLayers::~THyperMapLayers() {
  capas.Clear(true);
  sub_mapas.Clear(true);
}

// ---- TChartBase ----

TChartBase::TChartBase(TElementoGPS* padre)
    : TElementoGPS(TipoObj_Mapa, padre),
      Bitmap_Width(0),
      Bitmap_Height(0),
      Datum(0),
      Projection_To_View(nullptr),
      Main_Polygon(this),
      Main_Polygon_Bitmap(4, 10, true),
      Polygon_Is_Clip(0),
      Bits_Per_Pixel(0),
      Fit_Mode(0),
      Field_806(0),
      Calibration_Offset(0.0, 0.0),
      Vector_Attribute(0),
      Hyper_Layers(nullptr),
      Kind(0),
      Seen(0),
      Memory_Use(-1),
      Remote(0),
      Calibration_Error(0.0),
      Whole_World(0),
      Bitmap_Data(nullptr) {}

TChartBase::~TChartBase() {
  delete Hyper_Layers;
  delete Projection_To_View;
  delete Bitmap_Data;
}

void TChartBase::Update_Kind_Flags() {}

// ---- TMapa ----

TMapa::TMapa(TElementoGPS* padre)
    : TChartBase(padre),
      Vector_Map(nullptr),
      Semi_Transparent(0),
      Transparent_Colour(-1),
      Transparent_Tolerance(0),
      Alpha(255),
      Reload_Time(0.0),
      Image(nullptr),
      Drawn_Image(nullptr),
      Reservado_1(0),
      Auto_Choice_Excluded(0),
      Reservado_2(0),
      Projected_Calibration(0),
      Progress_Sink(nullptr),
      Load_Progress(1.0f),
      Load_Progress_2(-1.0f),
      Blank(0),
      Extra_Commands(nullptr),
      Max_Zoom(-1.0f),
      Min_Zoom(-1.0f),
      Orientation(-1.0f),
      Orientation_Half_Range(-1.0f),
      Tile_Source_List(nullptr),
      Last_Paint(0),
      Reservado_3(0),
      Cached_Pixels_Per_Metre(-1.0f),
      Loaded_Flag4(0),
      Progress_Callback(nullptr),
      Progress_Callback_User(nullptr),
      progreso_celdas_{&TMapa::Progreso_Celdas, this} {
  // Replaces the 0 set by the base constructor with the -1 that LeeEx also sets before each read.
  Bitmap_Width = -1;
  Bitmap_Height = -1;
}

TMapa::~TMapa() {
  // The image's cells hold the map's progress record: they go first.
  Libera_Imagenes();
  delete Tile_Source_List;
  Tile_Source_List = nullptr;
  Projection.Release();
  delete Vector_Map;
  Vector_Map = nullptr;
  // The base destructor runs afterwards and deletes Hyper_Layers, Projection_To_View and
  // Bitmap_Data as well. Setting them to null here is what keeps them from being deleted twice.
  delete Hyper_Layers;
  Hyper_Layers = nullptr;
  delete Extra_Commands;
  Extra_Commands = nullptr;
  delete Projection_To_View;
  Projection_To_View = nullptr;
  delete Bitmap_Data;
  Bitmap_Data = nullptr;
}

// Drawn_Image may point to the same object as Image, so it is deleted separately only when it
// differs, and the comparison has to come before Image goes. Both end null, which makes a repeated
// call harmless.
void TMapa::Libera_Imagenes() {
  if (Drawn_Image != nullptr && Drawn_Image != static_cast<TDibIG*>(Image)) delete Drawn_Image;
  Drawn_Image = nullptr;
  delete Image;
  Image = nullptr;
}

int32_t TMapa::Datum_Configurado() { return Datums_Engine().Current_Index(); }

// Without a vector map the answer is false, even when Vector_File has one of the extensions. The
// vector map's own name is preferred, and Vector_File is used only while that name is empty.
bool TMapa::Extension_Vectorial_Es(char const* a, char const* b) const {
  if (Vector_Map == nullptr) return false;
  TStringNomFitx const fitx(Vector_Map->nom.IsEmpty() ? TStringNomFitx(Vector_File) : Vector_Map->nom);
  return fitx.es_extension(a) || fitx.es_extension(b);
}

void TMapa::Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) {
  texto.Empty();
  if (Vector_Map != nullptr) Vector_Map->Hint_Elemento(texto, tiempo, posicion, tiempo2);
}

// The display name wins. A main file inside an hmap folder takes the folder's name, so
// tour.hmap/mainfile.imp shows as "tour.hmap"; other files lose folder and extension, so
// valley.map shows as "valley".
void TMapa::Nom__Elemento(DString& nombre) {
  if (!Display_Name.IsEmpty()) {
    nombre = Display_Name;
    return;
  }
  TStringNomFitx const carpeta = nom.npath();
  if (TStringNomFitx(nom.nom_fitx_ext()) == "mainfile.imp" && carpeta.es_extension("hmap")) {
    nombre = carpeta.nom_fitx_ext();
    return;
  }
  nombre = nom.nom_fitx_sinext();
}

bool TMapa::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  return LeeEx(nombre, error, monitor, false, nullptr);
}

bool TMapa::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool, char const*) {
  // Points left from an earlier read would pass for the new map's border, because Completa_Lectura
  // makes the default polygon only when it finds no points.
  Main_Polygon.Vacia();
  Main_Polygon.puntos.Clear(true);
  Bitmap_Width = -1;
  Bitmap_Height = -1;
  if (!Lee_Por_Extension(nombre, error, monitor)) return false;
  return Completa_Lectura(error);
}

// The readers of the map description, OziExplorer, hypermap, own raster, plug-in and vector files
// are chosen here by extension as they come; an extension no reader takes is refused by name.
bool TMapa::Lee_Por_Extension(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  // `elegido` is separate from the result: once the first reader has taken the file, its failure
  // is final and its error is kept, with no attempt by the vector readers.
  bool elegido = false;
  bool const leido = Lee_Fichero_Mapa(nombre, error, monitor, elegido);
  if (elegido) return leido;
  // Three answers in one number: negative means that no vector reader takes the extension, 0 that
  // one took it and failed, and a positive value that it was read.
  if (int32_t const vectorial = Lee_Vectorial(nombre, error, monitor); vectorial >= 0) return vectorial != 0;
  error = TIdiomaDefGPS::Texto('K', 24);
  error += ' ';
  error += nombre;
  return false;
}

bool TMapa::Completa_Lectura(DString& error) {
  // A failed fit refuses the map only when it names an image file; a map without one goes on
  // uncalibrated.
  if (!Fit_Calibration() && !Image_File.IsEmpty()) {
    error = "Error creating transformation matrix for this map";
    return false;
  }
  if (Main_Polygon.puntos.Count() == 0 && Main_Polygon_Bitmap.Count() == 0) {
    Make_Default_Polygon();
  } else {
    Polygon_From_Bitmap();
  }
  Update_Whole_World();
  Update_Kind_Flags();
  return true;
}

// The order of the tests matters. Blank wins over everything, then Hyper_Layers makes the map
// count as filled even without a name. A map still carrying the untitled name is empty even if
// Image_File is set.
bool TMapa::Es_Vacio() const {
  if (Blank != 0) return true;
  if (Hyper_Layers != nullptr) return false;
  if (!nom.IsEmpty() && nom == TStringNomFitx(Untitled_Map_Name())) return true;
  return nom.IsEmpty() && Image_File.IsEmpty();
}

// The extension tested is the vector map's, while the one replaced is that of `nom`: with both
// named roads.shp the proposal is roads.MPV. MPV and IMP maps, and maps without a vector map, keep
// their name.
TStringNomFitx TMapa::Get_Nom_Guardar_Como() {
  TStringNomFitx nombre(nom);
  if (Vector_Map != nullptr && !Extension_Vectorial_Es("MPV", "IMP")) nombre.Cambia_Ext("MPV");
  return nombre;
}

void TMapa::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  if (Vector_Map != nullptr) Vector_Map->Cambia_Datums_Todo(datum_desde, datum_hacia);
  for (int32_t i = 0; i < Calibration.Count(); ++i) {
    if (Calibration.Exists(i)) Calibration[i].coord_vista.Change_Datum(datum_desde, datum_hacia);
  }
  DString error;
  // The points go through the projection on the new datum's ellipsoid whether or not the setting
  // has been changed yet.
  if (Proyecta_Puntos(error, datum_hacia)) Fit_Calibration();
  // A border with points in Main_Polygon_Bitmap is rebuilt from them, after the new fit; otherwise
  // its own points are converted.
  if (Main_Polygon_Bitmap.Count() > 0) {
    Polygon_From_Bitmap();
  } else {
    Main_Polygon.Cambia_Datums_Todo(datum_desde, datum_hacia);
  }
}

// TieneHijos counts these same two sources, so a change here needs the same change there. Sub-maps
// and layers of Hyper_Layers are not reported as children, although Busca_Elemento_GPS searches
// them.
void TMapa::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  if (Vector_Map != nullptr) Vector_Map->ObtenHijos(hijos);
  if (Tile_Source_List != nullptr) hijos.Insert(Tile_Source_List);
}

int32_t TMapa::TieneHijos() const {
  int32_t n = Vector_Map != nullptr ? Vector_Map->TieneHijos() : 0;
  if (Tile_Source_List != nullptr) ++n;
  return n;
}

bool TMapa::NombreElemNatural() const {
  static char const* const kNoNaturales[] = {"DGN", "DXF", "DWG", "SHP", "MP", "JPG", "PNG", "BMP", nullptr};
  return !Extension_Es(nom, kNoNaturales);
}

bool TMapa::Campo_Global_Editable(TEnumCampo campo) const { return campo == kCampoVisible; }

// A refused field gives false with an empty error, so there is no message to show. For the visible
// field, a value above 0.5 shows the map: 1 shows it, 0 and 0.5 hide it.
bool TMapa::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  if (campo != kCampoVisible) {
    error.Empty();
    return false;
  }
  Modifica_Visible(valor.AsDouble() > 0.5);
  return true;
}

bool TMapa::Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) {
  if (Hyper_Layers == nullptr) return false;
  VectorP<TMapa>& sub = Hyper_Layers->sub_mapas;
  // A move of 0 places is a question: it tells whether there is anything to reorder, without
  // looking for `hijo`.
  if (lugares == 0) return sub.Count() > 1;
  int32_t i = -1;
  for (int32_t k = 0; k < sub.Count(); ++k) {
    if (sub.Exists(k) && static_cast<TElementoGPS*>(&sub[k]) == hijo) i = k;
  }
  if (i < 0) return false;
  // Added in 64 bits so that an extreme `lugares` cannot overflow before the range check. With
  // three sub-maps, index 0 moved by 2 gives 2 and is accepted; moved by 3 it is refused.
  int64_t const destino = static_cast<int64_t>(i) + lugares;
  if (destino < 0 || destino >= sub.Count()) return false;
  TMapa* const mapa = &sub[i];
  sub.Remove_At(i);
  // The target index applies to the list after the removal, which is also the final position:
  // moving A by 2 in A, B, C leaves B, C and then gives B, C, A.
  sub.Insert(mapa, static_cast<int32_t>(destino));
  return true;
}

bool TMapa::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  // Tests the element itself, then everything under it. Null gives false, so optional parts can be
  // passed without a check.
  auto dentro = [&elemento](TElementoGPS const* e) {
    return e != nullptr && (e == &elemento || e->Busca_Elemento_GPS(elemento));
  };
  if (Vector_Map != nullptr) {
    if (dentro(Vector_Map)) return true;
    TCapasPolilineas const* estilos = Vector_Map->Get_Layer_Styles(0);
    if (dentro(estilos)) return true;
  }
  if (Hyper_Layers != nullptr) {
    for (int32_t i = 0; i < Hyper_Layers->sub_mapas.Count(); ++i) {
      if (Hyper_Layers->sub_mapas.Exists(i) && dentro(&Hyper_Layers->sub_mapas[i])) return true;
    }
    for (int32_t i = 0; i < Hyper_Layers->capas.Count(); ++i) {
      if (Hyper_Layers->capas.Exists(i) && dentro(&Hyper_Layers->capas[i])) return true;
    }
  }
  return dentro(Tile_Source_List);
}

void TMapa::TeModifique() {
  // A vector map of the program's own formats is never saved through its map.
  if (Extension_Vectorial_Es("mpvf", "vmap")) return;
  TElementoGPS::TeModifique();
}

// Accepts only at the moment of the drop, and the first matching part decides. A map with
// Hyper_Layers takes other maps unless its name ends in HMAP, even when Blank is set. A blank map
// takes nothing, a vector map takes tracks, routes and waypoints, and any other map takes only a
// group.
bool TMapa::Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) {
  if (!soltando) return false;
  int32_t const tipo = arrastrado.Tipo_Obj();
  if (Hyper_Layers != nullptr) return tipo == TipoObj_Mapa && !nom.es_extension("HMAP");
  if (Blank != 0) return false;
  if (Vector_Map != nullptr) {
    return tipo == TipoObj_Track || tipo == TipoObj_Ruta || tipo == TipoObj_Baliza || tipo == TipoObj_Balizas;
  }
  return tipo == TipoObj_Grupo;
}

// Only layers can be taken out this way; a sub-map gives false.
bool TMapa::Saca_Hijo(TElementoGPS& hijo) {
  if (Hyper_Layers == nullptr) return false;
  VectorP<TElementoGPS>& capas = Hyper_Layers->capas;
  for (int32_t i = capas.Count() - 1; i >= 0; --i) {
    if (capas.Exists(i) && &capas[i] == &hijo) {
      capas.Remove_At(i);
      return true;
    }
  }
  return false;
}

bool TMapa::LeeImagen(DString& error, TMonitorProc*, char const* opciones) {
  bool falta = false;
  return Load_Image(1, error, &falta, 0, nullptr, opciones);
}

bool TMapa::GetProyeccion(TProyeccion& proyeccion) {
  proyeccion.Assign(&Projection);
  return true;
}

char const* TMapa::GetPathIcons() { return Vector_Map != nullptr ? Vector_Map->GetPathIcons() : nullptr; }

char const* TMapa::StrForComparations() const { return nom.nom_fitx_ext(); }

bool TMapa::Load_Full(TStringNomFitx const& nombre, int32_t) {
  DString error;
  // The image is tried only after a successful read. The error text is local, so the caller learns
  // of a failure but not its reason.
  return Lee(nombre, error, nullptr) && LeeImagen(error, nullptr, nullptr);
}

// Drops the files, images, vector map and sub-maps, leaving null pointers so that the object can
// be used again. Main_Polygon and the bitmap size stay until LeeEx clears them at the next read.
void TMapa::Reset() {
  nom.Empty();
  Image_File.Empty();
  Vector_File.Empty();
  Libera_Imagenes();
  delete Vector_Map;
  Vector_Map = nullptr;
  delete Hyper_Layers;
  Hyper_Layers = nullptr;
  Loaded_Flag4 = 0;
  Top_Map_Mark = 0;
  Top_Map_Level = 0;
  Calibration_Offset = vector2D(0.0, 0.0);
  Remote = 0;
  Reservado_2 = -1;
  TeGuarde();
}

// Turns a read-only pointer into a writable one, but only for a direct sub-map of this map. `sub`
// is compared by address and its contents are not read.
TMapa* TMapa::Find_Sub_Map(TMapa const* sub) const {
  if (Hyper_Layers == nullptr || sub == nullptr) return nullptr;
  for (int32_t i = 0; i < Hyper_Layers->sub_mapas.Count(); ++i) {
    if (Hyper_Layers->sub_mapas.Exists(i) && &Hyper_Layers->sub_mapas[i] == sub) return &Hyper_Layers->sub_mapas[i];
  }
  return nullptr;
}

// Keeps a vector map that already exists. Vector_Map stays null for extensions other than these
// two, so callers must check it afterwards.
void TMapa::Create_Vector_Map() {
  if (Vector_Map != nullptr) return;
  TStringNomFitx const fitx(Vector_File);
  if (!fitx.es_extension("mpvf") && !fitx.es_extension("vmap")) return;
  Vector_Map = g_creador(*this);
}

// The road-network bit is kept up to date on every call, so that a kind taken from the vector map's
// own word or a "Type=" value (where bit 0x1 can stand) learns of the network too; the other bits are
// computed only once.
void TMapa::Update_Kind_Flags() {
  // The computed mark goes in even when the map has no files, so later calls skip this block. The
  // file names, image and Remote must therefore be set before the first call; Completa_Lectura
  // makes its call last.
  if (Kind == 0) {
    Kind = kTipoMapaCalculado;
    if (!Vector_File.IsEmpty() || Vector_Map != nullptr) Kind |= kTipoMapaVectorial;
    if (!Image_File.IsEmpty() || Image != nullptr) Kind |= kTipoMapaRaster;
    if (Remote != 0) Kind |= kTipoMapaRemoto;
  }
  // kTipoMapaSinRed keeps the network bit from being added even when the vector map has a road
  // network.
  if (Vector_Map != nullptr && Vector_Map->Has_Road_Network() && (Kind & kTipoMapaSinRed) == 0) Kind |= kTipoMapaRed;
}
