// The heavy data of a map: its image (from its file, an inline description or a hypermap's sub-maps)
// and its vector map with the layer styles, loaded apart from the description and freed and loaded
// again while the map stays open.

#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/xml_document.h"
#include "engine/geo/datum.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// The formats every build reads; any other needs a map plug-in that declares it.
char const* const kFormatosPropios[] = {"ecw", "bmp", "RMAP", "qdem", "rtmap", "GIF", nullptr};
// Opened as vector maps; only "mpvf" and "vmap" get a vector map object.
char const* const kFormatosVectoriales[] = {"MPV", "DBX", "TXT", "GML", "MPVF", "VMAP", nullptr};

// This is a plain substring search, so an option is found anywhere in the text, even inside a
// longer word. A null options pointer means that no option is given.
bool Tiene_Opcion(char const* opciones, char const* opcion) {
  return opciones != nullptr && DString(opciones).strstr(opcion) >= 0;
}

// The list has no count: the loop runs until the closing nullptr, so a new format must go in
// before it.
bool Es_Una_De(TStringNomFitx const& fitx, char const* const* lista) {
  for (char const* const* e = lista; *e != nullptr; ++e) {
    if (fitx.es_extension(*e)) return true;
  }
  return false;
}

// "Loading name.ext", the title of a slow load.
DString Titulo_Carga(TStringNomFitx const& fitx) {
  DString titulo;
  titulo.Dsprintf(TIdiomaDefGPS::Formato('E', 82, "s", "Loading %s"), fitx.nom_fitx_ext());
  return titulo;
}

// The "Mapas" 200 text, ": " and the datum's name when the datum exists.
DString Error_Datum(int32_t datum) {
  DString error = TIdiomaDefGPS::Texto('K', 200);
  DString nombre;
  Datums_Engine().Datum_Name(nombre, datum);
  if (!nombre.IsEmpty()) {
    error += ": ";
    error += nombre;
  }
  return error;
}

// Arguments of one image load, passed as void* to the slow process. They live on the stack of
// Load_Image_File and own nothing: that method still has to delete the image or hand it to the
// map.
struct TCargaImagen {
  TDibIGformat* imagen;
  TStringNomFitx path;
  char const* opciones;
};

bool Proceso_Carga_Imagen(void* datos, DString& error, TMonitorProc* monitor) {
  auto* c = static_cast<TCargaImagen*>(datos);
  return c->imagen->Lee(c->path.c_str(), error, monitor, c->opciones);
}

struct TCargaVectorial {
  TMapa* mapa;
  bool con_elementos;
};

}  // namespace

// Loads from the first source that applies: sub-maps, inline description, then image file. The
// vector data follows, except for a hypermap with sub-maps, which returns earlier. A map with
// neither image nor vector file succeeds with nothing loaded.
bool TMapa::Load_Image(int32_t flags, DString& error, bool* falta_fichero, int32_t progreso, void* arg_progreso,
                       char const* opciones) {
  // Counts as success and comes before any change, so data that is already loaded stays as it was.
  if (Tiene_Opcion(opciones, "/noimage")) return true;
  Load_Time.Set_Ahora();
  if (Hyper_Layers != nullptr && Hyper_Layers->sub_mapas.Count() > 0) {
    VectorP<TMapa>& sub = Hyper_Layers->sub_mapas;
    TRectCoord extension;
    bool todos = true;
    for (int32_t i = 0; i < sub.Count(); ++i) {
      if (!sub.Exists(i)) continue;
      sub[i].Progress_Sink = Progress_Sink;
      // A failed sub-map does not end the loop: the others still load, and the failure is reported
      // once all have been tried. The caller's options are not passed down, so "/novisible" acts
      // on no sub-map.
      if (!sub[i].Load_Image(flags, error, falta_fichero, progreso, arg_progreso, nullptr)) {
        todos = false;
        continue;
      }
      sub[i].Incre_Extremos(extension);
    }
    if (!todos) {
      // A sub-map may have set this for its own file. It is cleared so that the caller does not
      // take the hypermap's own file for the missing one.
      if (falta_fichero != nullptr) *falta_fichero = false;
      return false;
    }
    // The hypermap's own image is a 10000 x 10000 blank over the joined extent of its sub-maps, in
    // the projection of the first one. If slot 0 is empty, a null projection is passed.
    TMapa* const primero = sub.Exists(0) ? &sub[0] : nullptr;
    bool const hecho = Make_Blank(extension, 10000, 10000, primero != nullptr ? &primero->Projection : nullptr);
    // Covers_View refuses a map while Blank is set, so the mark is removed once the blank has been
    // made.
    Blank = 0;
    return hecho;
  }
  // The description's text stays: a map that freed its image loads it again from it, and a map
  // record written afterwards still carries it.
  if (!Bitmap_Data_Text.IsEmpty() && Bitmap_Data == nullptr) {
    auto* arbol = new TItemXML;
    TXMLDocument documento;
    if (!documento.Read_Text(Bitmap_Data_Text, *arbol, error)) {
      delete arbol;
      return false;
    }
    // The tree is handed over only after a complete parse. It lasts until the image has been read
    // from it below, and the next load builds another from the text.
    Bitmap_Data = arbol;
  }
  if (Bitmap_Data == nullptr) {
    if (!Image_File.IsEmpty()) {
      // A map whose files are kept open passes 0, which turns off the progress argument of the
      // slow process in Load_Image_File.
      int32_t const p = Mantiene_Archivos_Abiertos(nom) ? 0 : progreso;
      if (!Load_Image_File(flags, error, p, falta_fichero, nullptr, opciones)) return false;
    }
  } else {
    Libera_Imagenes();
    Image = new TDibIGformat;
    bool const leido = Image->Lee_XML(*Bitmap_Data, nom.c_str(), error, opciones);
    // The tree is deleted whether or not the read worked, so a retry parses Bitmap_Data_Text again
    // and does not meet a used tree.
    delete Bitmap_Data;
    Bitmap_Data = nullptr;
    if (!leido) {
      Libera_Imagenes();
      return false;
    }
  }
  // Runs after the image, and its failure fails the whole load, although the image just loaded
  // stays in the map.
  if (!Vector_File.IsEmpty() && !Load_Vector_Data(flags, error, progreso, nullptr, true)) return false;
  if ((flags & 4) != 0) Loaded_Flag4 = 1;
  if (Tiene_Opcion(opciones, "/novisible")) Modifica_Visible(false);
  return true;
}

// Finds a file named by the map. An absolute path that exists is used as it is; one that doesn't
// exist keeps only its name and is sought beside the map. With the map at /maps/a.imp, a missing
// /old/b.ecw becomes /maps/b.ecw. The result is not checked for existence, so callers must do
// that.
TStringNomFitx TMapa::Resolve_File(DString const& nombre) const {
  TStringNomFitx fitx(nombre);
  if (fitx.Path_Absoluto()) {
    if (fitx.Verifica_Existencia_Archivo()) return fitx;
    fitx = TStringNomFitx(fitx.nom_fitx_ext());
  }
  TStringNomFitx resultado(nom);
  resultado.Set_nom_fitx_ext(fitx.c_str());
  return resultado;
}

// With a monitor the image is read directly in this call; without one it is read through
// Ejecuta_Proceso_Lento. The previous image is released before the file is checked, so every
// failure after that point leaves the map without an image.
bool TMapa::Load_Image_File(int32_t, DString& error, int32_t progreso, bool* falta_fichero, TMonitorProc* monitor,
                            char const* opciones) {
  if (falta_fichero != nullptr) *falta_fichero = false;
  if (Image_File.IsEmpty()) return false;
  TStringNomFitx const path = Resolve_File(Image_File);
  delete Tile_Source_List;
  Tile_Source_List = nullptr;
  Libera_Imagenes();
  error.Empty();
  // A folder is accepted as well as a file, since an image may be stored as a directory.
  if (!path.Verifica_Existencia_Archivo() && !path.Verifica_Existencia_Carpeta(true)) {
    if (falta_fichero != nullptr) *falta_fichero = true;
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"), Image_File.c_str());
    return false;
  }
  if (!Es_Una_De(path, kFormatosPropios) && !TListaMapasPlugIn::Global().Can_Read_Image(path)) {
    error = TIdiomaDefGPS::Texto('K', 138);
    return false;
  }
  auto* imagen = new TDibIGformat;
  DString const titulo = Titulo_Carga(path);
  if (monitor != nullptr) {
    // The map takes the image before it is read, so on failure Libera_Imagenes is what frees it.
    // On the slow path below the image stays local until it has been read, and a plain delete is
    // enough.
    Image = imagen;
    Drawn_Image = imagen;
    monitor->Set_Texto_Proceso(titulo.c_str());
    if (!imagen->Lee(path.c_str(), error, monitor, opciones)) {
      Libera_Imagenes();
      return false;
    }
    return true;
  }
  TCargaImagen carga{imagen, path, opciones};
  // The reader's message is kept apart so that it can be added after "Error loading name.ext"
  // below.
  DString error_lectura;
  if (Ejecuta_Proceso_Lento(&Proceso_Carga_Imagen, &carga, error_lectura, titulo.c_str(),
                            TIdiomaDefGPS::Texto('E', 1).c_str(), progreso != 0, nullptr, false, false, nullptr)) {
    Image = imagen;
    // A dynamic image starts with a progress just above zero. Draw_Image later replaces it with
    // the quality that the image reports, unless the view asks to keep the progress.
    if (imagen->EsDinamico()) Load_Progress = 0.0001f;
    return true;
  }
  // A jpg that fails gets the same text as an unsupported format, and the reader's own message is
  // dropped.
  if (path.es_extension("jpg")) {
    error = TIdiomaDefGPS::Texto('K', 138);
  } else {
    error.Dsprintf(TIdiomaDefGPS::Formato('K', 26, "s", "Error loading %s"), path.nom_fitx_ext());
    error += ' ';
    error += error_lectura;
  }
  delete imagen;
  return false;
}

bool TMapa::Load_Vector_Data(int32_t flags, DString& error, int32_t progreso, TMonitorProc* monitor,
                             bool con_elementos) {
  TStringNomFitx const fitx(Vector_File);
  // Compares the whole value, not a bit. With flags equal to 2, progress is forced on unless the
  // map already has an extent and the file is an MPV. The sdf test comes afterwards and therefore
  // wins, turning it off.
  if (flags == 2) {
    TRectCoord extension;
    if (!(Incre_Extremos(extension) && fitx.es_extension("MPV"))) progreso = 1;
  }
  if (fitx.es_extension("sdf")) progreso = 0;
  // -1 names the configured datum.
  if (Datum != -1 && Datum != Datum_Configurado()) {
    error = Error_Datum(Datum);
    return false;
  }
  Create_Vector_Map();
  // No vector map object exists for this format. The error text is left as it was, so the caller
  // gets false without a new message.
  if (Vector_Map == nullptr) return false;
  DString const titulo = Titulo_Carga(fitx);
  if (monitor != nullptr) {
    monitor->Set_Texto_Proceso(titulo.c_str());
    if (!Abre_Datos_Vectoriales(error, con_elementos)) return false;
    Kind = Vector_Map->tipo_mapa;
    Update_Kind_Flags();
    return true;
  }
  TCargaVectorial carga{this, con_elementos};
  // The lambda captures nothing, so that it can be passed as a plain function pointer; the map and
  // the option travel in carga.
  auto proceso = [](void* datos, DString& e, TMonitorProc*) {
    auto* c = static_cast<TCargaVectorial*>(datos);
    return c->mapa->Abre_Datos_Vectoriales(e, c->con_elementos);
  };
  if (!Ejecuta_Proceso_Lento(proceso, &carga, error, titulo.c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(),
                             progreso != 0, nullptr, false, false, nullptr))
    return false;
  Update_Kind_Flags();
  return true;
}

// Opens the data of a Vector_Map that must already exist. Styles are read before or after
// Prepare_Data, depending on the kind of map, and both places treat a style error alike.
bool TMapa::Abre_Datos_Vectoriales(DString& error, bool con_elementos) {
  TStringNomFitx const path = Resolve_File(Vector_File);
  TStringNomFitx estilos(nom);
  // Styles are sought in three places: the map's name with the qlay extension, default.qlay in the
  // same folder, and default.qlay at the path given by Set_Path_Exe. For /maps/a.imp the first two
  // are /maps/a.qlay and /maps/default.qlay.
  estilos.Cambia_Ext("qlay");
  if (!estilos.Verifica_Existencia_Archivo()) {
    estilos.Set_nom_fitx_ext("default.qlay");
    if (!estilos.Verifica_Existencia_Archivo()) estilos.Set_Path_Exe();
  }
  bool const estilos_despues = Vector_Map->Styles_After_Open() && !path.es_extension("shp");
  bool const hay_estilos = estilos.Verifica_Existencia_Archivo();
  if (hay_estilos && !estilos_despues) {
    DString error_estilos;
    // A style failure stops the load only when it comes with a message; a silent one leaves the
    // map usable without those styles.
    if (!Vector_Map->Load_Layer_Styles(estilos, error_estilos) && !error_estilos.IsEmpty()) {
      error = error_estilos;
      return false;
    }
    Max_Zoom = Vector_Map->Get_Min_Scale();
  }
  if (!Vector_Map->Prepare_Data(Projection, Datum, error)) return false;
  // The blank is made whenever the map needs a frame, since that call comes before con_elementos
  // in the condition. con_elementos only decides whether having no extent is an error.
  if (Vector_Map->necesita_marco != 0 && !Make_Blank_For_Vector_Map() && con_elementos) {
    error = "Error, the vector map has no elements";
    return false;
  }
  if (hay_estilos && estilos_despues) {
    DString error_estilos;
    if (!Vector_Map->Load_Layer_Styles(estilos, error_estilos) && !error_estilos.IsEmpty()) {
      error = error_estilos;
      return false;
    }
  }
  if (!Vector_Map->nom.IsEmpty()) Vector_File = Vector_Map->nom;
  return true;
}

bool TMapa::Open_Vector_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  if (Vector_Map == nullptr) {
    // Create_Vector_Map takes no name, so Vector_File has to be set before the call.
    Vector_File = nombre;
    Create_Vector_Map();
    if (Vector_Map == nullptr) {
      error = "Format not supported: ";
      error += nombre.nom_fitx_ext();
      return false;
    }
  }
  bool const plugin = TListaMapasPlugIn::Global().Can_Read_Vector_Map(nombre);
  bool abierto = false;
  // For a plug-in format only the projection is read here, from a prj file; the other formats open
  // the file itself.
  if (plugin) {
    abierto = Read_Plugin_Projection(nombre, error);
  } else {
    abierto = Vector_Map->Open_Map_File(nombre, error, monitor, &Main_Polygon, Is_Catalogue_Entry());
    // Copies the single bit kFlagVacio from the vector map and leaves the map's other flags alone.
    flags = (flags & ~kFlagVacio) | (Vector_Map->flags & kFlagVacio);
  }
  if (!abierto) {
    // The object is dropped so that another attempt creates a fresh one. The failures further down
    // keep it.
    delete Vector_Map;
    Vector_Map = nullptr;
    return false;
  }
  Kind = Vector_Map->tipo_mapa;
  Update_Kind_Flags();
  int32_t const configurado = Datum_Configurado();
  // A datum of -1 needs no change. Any other that differs from the configured one is converted,
  // and the open fails only if that is impossible.
  if (Vector_Map->datum != -1 && Vector_Map->datum != configurado && !Vector_Map->Change_Datum(configurado)) {
    error = Error_Datum(Vector_Map->datum);
    return false;
  }
  Vector_Attribute = Vector_Map->atributo;
  Description = Vector_Map->nombre_mapa;
  if (!Make_Blank_For_Vector_Map() && !plugin) {
    error = "Error 1 opening the MPV file";
    return false;
  }
  // The map takes the new name only after every check above has passed, so a failed open does not
  // rename it here.
  nom = nombre;
  Vector_File = nombre;
  Max_Zoom = Vector_Map->Get_Min_Scale();
  return true;
}

// Tries the prj with the file's own name, then default.prj in the same folder. The reader's
// message is dropped in favour of one general text. If a file is read without setting a datum,
// Datum becomes -1, the configured one.
bool TMapa::Read_Plugin_Projection(TStringNomFitx const& nombre, DString& error) {
  TStringNomFitx prj(nombre);
  prj.Cambia_Ext("prj");
  DString error_prj;
  int32_t datum = -1;
  if (Projection.Read_PRJ_File(prj.c_str(), error_prj, datum)) {
    Datum = datum;
    return true;
  }
  prj.Set_nom_fitx_ext("default.prj");
  if (Projection.Read_PRJ_File(prj.c_str(), error_prj, datum)) {
    Datum = datum;
    return true;
  }
  error = TIdiomaDefGPS::Texto('K', 76);
  return false;
}

// Answers 1 when opened, 0 when opening failed and -1 when the format is not a vector one. With -1
// the error is not set, so a caller can go on to try other readers.
int32_t TMapa::Lee_Vectorial(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  TListaMapasPlugIn const& plugins = TListaMapasPlugIn::Global();
  if (plugins.Can_Read_Vector_Map(nombre)) {
    TStringNomFitx imp(nombre);
    imp.Cambia_Ext("imp");
    // An imp file beside the plug-in's file takes its place: for roads.x, an existing roads.imp is
    // read instead.
    if (imp.Verifica_Existencia_Archivo()) return Lee_Por_Extension(imp, error, monitor) ? 1 : 0;
    return Open_Vector_File(nombre, error, monitor) ? 1 : 0;
  }
  if (!Es_Una_De(nombre, kFormatosVectoriales) && !plugins.Can_Read_Map_File(nombre)) return -1;
  if (!Open_Vector_File(nombre, error, monitor)) return 0;
  // Settles kFlagVacio by extension alone, replacing the value that Open_Vector_File copied from
  // the vector map.
  if (nombre.es_extension("MPV")) {
    flags &= ~kFlagVacio;
  } else {
    flags |= kFlagVacio;
  }
  return 1;
}
