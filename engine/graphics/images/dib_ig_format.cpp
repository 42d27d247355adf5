/*
 * Opens an image or raster by name and holds it either as a bitmap in memory or as a viewer that
 * produces pieces on request. Lee empties the object, downloads http names to a temporary folder
 * or falls back to a zip member, and Lee2 picks the reader by extension. Large formats install a
 * viewer, often inside a cell cache, and Lee_GranBitmap opens it and then loads it whole or leaves
 * it serving sub-images. While visor is set, size, filter and sub-image calls go to it;
 * visor_propio tells whether this object must delete it.
 */
#include "engine/graphics/images/dib_ig_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/zip_member_file.h"
#include "engine/base/item_xml.h"
#include "engine/gps/http_client.h"
#include "engine/maps/elevation/dem9.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "engine/maps/raster/visor_plugin_rasters.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "platform/file_system.h"

namespace {

// A stand-alone DEM9 tile is 128 x 128 samples; its stream cannot need more than a few bits over 16
// per sample, so a larger file is not one.
constexpr int64_t kMaxFicheroDem9 = 1 << 20;
// 200 dots per inch divided by 0.0254 metres per inch gives 7874 pixels per metre.
constexpr int kPixelsPorMetro200dpi = 7874;
// Bytes past a member's end in its memory block: readers that look a little beyond their data (a
// marker search, a look-ahead) stay inside the block.
constexpr int64_t kMargenBloque = 4100;
// A cached viewer's cell side when nothing gives one.
constexpr int32_t kLadoCeldaPorDefecto = 256;
// The level bias of the cached viewers over the own raster format.
constexpr double kSesgoNivelPropio = 0.75;

// A plain, case-sensitive substring search: a switch also counts as present when it is the start
// of a longer word. A null switch string holds none.
bool Tiene_Switch(char const* switches, char const* nombre) {
  return switches != nullptr && std::strstr(switches, nombre) != nullptr;
}

// A plug-in image inside one of the program's packet archives: the member's bytes in a memory block
// registered for the plug-in call and named with the member's own extension. The block lives as long
// as this object: a plug-in copies what it keeps past the opening.
class MiembroEnMemoria {
 public:
  // kNoEsMiembro is not a failure: the caller goes on and opens the name as an ordinary file. Only
  // kError ends the load, with the reason in the error text.
  enum Estado { kNoEsMiembro, kLeido, kError };

  // GetMultipleFilePos finds the member and leaves f ready to read it. The name is copied twice
  // because archivo is passed to that call and then stands for the archive, while miembro keeps
  // the member's extension for naming the block.
  Estado Lee(char const* nom_fitx, DString& error) {
    // A name that already stands for a memory block needs no second block.
    if (TBloqueRmap::Es_Rmap(nom_fitx)) return kNoEsMiembro;
    TStringNomFitx const miembro(nom_fitx);
    TStringNomFitx archivo(nom_fitx);
    TFicheroZKV f;
    int64_t tam = 0;
    int64_t const inicio = f.GetMultipleFilePos(archivo, tam);
    if (inicio <= 0) return kNoEsMiembro;
    int64_t const tam_archivo = TFitxUtils::Get_File_Size(archivo);
    // The size comes from the archive, so it is checked before allocating. Subtracting inicio from
    // the archive size avoids the overflow that inicio + tam could give, and the last test keeps
    // the size with its margin inside an int.
    if (tam < 0 || tam > tam_archivo - inicio || tam > INT32_MAX - kMargenBloque) {
      error = "The archive member is larger than its archive or than one read: ";
      error += nom_fitx;
      return kError;
    }
    // The trailing parentheses zero the block, so a reader running into the margin finds zeros.
    // The nothrow form turns a lack of memory into an error message instead of an exception.
    datos_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(tam + kMargenBloque)]());
    if (datos_ == nullptr) {
      error = "Not enough memory for the archive member ";
      error += nom_fitx;
      return kError;
    }
    if (tam > 0 && !f.LeeBytes(datos_.get(), static_cast<int>(tam))) {
      datos_.reset();
      error = "Error reading the archive member ";
      error += nom_fitx;
      return kError;
    }
    // The block is registered with the member's real size; the margin isn't part of it.
    bloque_ = std::make_unique<TBloqueRmap>(datos_.get(), static_cast<uint64_t>(tam), miembro.extension());
    return kLeido;
  }

  // Valid only after Lee has returned kLeido, since until then there is no block to name.
  char const* Nombre() const { return bloque_->Nombre().c_str(); }

 private:
  // The registration goes before the bytes it names.
  std::unique_ptr<uint8_t[]> datos_;
  // Members are destroyed in reverse order of declaration, so this must stay below datos_; the
  // other way round the bytes would be freed while still registered.
  std::unique_ptr<TBloqueRmap> bloque_;
};

// The extension of the URL's last path part (no query), letters and digits only; empty when none.
std::string Extension_Url(char const* url) {
  std::string u = url;
  // The query is cut first, so that a slash or dot inside it isn't taken for part of the path:
  // "maps/a.png?v=1.2" is reduced to "a.png" and gives "png".
  size_t q = u.find_first_of("?#");
  if (q != std::string::npos) u.erase(q);
  size_t barra = u.rfind('/');
  std::string ultimo = barra == std::string::npos ? u : u.substr(barra + 1);
  size_t punto = ultimo.rfind('.');
  if (punto == std::string::npos) return "";
  std::string ext = ultimo.substr(punto + 1);
  if (ext.empty() || ext.size() > 8) return "";
  // The text comes from the URL and becomes part of a local file name, so one character outside
  // letters and digits discards the whole extension.
  for (char c : ext) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
  }
  return ext;
}

// A private folder for one download, removed with everything in it when the load ends.
class DescargaTemporal {
 public:
  // Any step that fails returns with carpeta_ still empty, and both Valida and the destructor test
  // for that. The URL's extension is kept on the file because Lee2 chooses the reader by it.
  explicit DescargaTemporal(char const* url) {
    TStringNomFitx base = TZipMemberFile::Carpeta_Temporal();
    if (!TFitxUtils::Create_Folder(base, false)) return;
    std::string plantilla = plat::SystemName(base.Nombre_Sistema().c_str()) + "/httpXXXXXX";
    // mkdtemp replaces the six X characters in place with a unique ending and creates the folder,
    // so plantilla holds the real path only after this call.
    if (mkdtemp(plantilla.data()) == nullptr) return;
    carpeta_ = plantilla;
    std::string ext = Extension_Url(url);
    std::string linux_fichero = carpeta_ + "/descarga" + (ext.empty() ? "" : "." + ext);
    fichero_ = plat::InternalName(linux_fichero.c_str()).c_str();
  }
  ~DescargaTemporal() {
    if (carpeta_.empty()) return;
    // The file goes first so that the folder is empty when it is removed.
    TFitxUtils::Delete_File(fichero_);
    plat::RemoveFolder(plat::InternalName(carpeta_.c_str()).c_str());
  }
  bool Valida() const { return !carpeta_.empty(); }
  TStringNomFitx const& Fichero() const { return fichero_; }

 private:
  std::string carpeta_;
  TStringNomFitx fichero_;
};

}  // namespace

TDibIGformat::TDibIGformat() : visor(nullptr), visor_propio(1) {}

TDibIGformat::~TDibIGformat() { TDibIGformat::Deletea(); }

// Forgets the viewer without deleting it, so an owned one must be deleted beforehand, as Deletea
// does.
void TDibIGformat::Init_NULLs() {
  visor = nullptr;
  visor_propio = 1;
}

// Replaces the viewer and deletes the former one if it was owned. Passing the current viewer again
// changes only its ownership. A null viewer with propio true restores the initial state.
void TDibIGformat::Set_Visor(TVisorGrandesBitmaps* nuevo, bool propio) {
  if (visor != nullptr && visor != nuevo && visor_propio != 0) delete visor;
  visor = nuevo;
  visor_propio = propio ? 1 : 0;
}

// While a viewer is set its size is the one reported, since the base bitmap may be empty.
int TDibIGformat::Width() const { return visor != nullptr ? visor->width : TDibIG::Width(); }

int TDibIGformat::Height() const { return visor != nullptr ? visor->height : TDibIG::Height(); }

int TDibIGformat::Bits_Per_Pixel() const { return visor != nullptr ? visor->Get_Bits_Per_Pixel() : TDibIG::Bits_Per_Pixel(); }

int64_t TDibIGformat::MemoriaUsada() {
  int64_t total = 108;
  if (visor != nullptr) total += visor->Memory_Used();
  if (Es_Ok(15)) total += TDibIG::MemoriaUsada();
  return total;
}

// The owned viewer is deleted before Init_NULLs, which would lose the pointer; the base bitmap is
// emptied afterwards.
void TDibIGformat::Deletea() {
  if (visor != nullptr && visor_propio != 0) delete visor;
  Init_NULLs();
  TDibIG::Deletea();
}

// With a viewer the filter is handed to it instead of being run over pixels, and the call reports
// success.
bool TDibIGformat::Aplica_Filtro(TFiltroDib* filtro) {
  if (visor == nullptr) return TDibIG::Aplica_Filtro(filtro);
  visor->Set_Filter(filtro);
  return true;
}

void TDibIGformat::ResetFiltro(int /*tipo*/) {
  if (visor != nullptr) visor->Reset_Filter();
}

bool TDibIGformat::EsTransparente() const { return visor != nullptr && visor->Is_Transparent(); }

// Has the viewer draw the part of the raster in origen for the area destino. On success origen is
// rewritten as the rectangle of the result, starting at 0,0; on failure it keeps the caller's
// values, because the viewer receives a copy.
bool TDibIGformat::Genera_SubTdib2(TRectIG const& destino, TRectIG& origen, TParamsSubTDib& params) {
  if (visor == nullptr || visor->sirve_subimagenes == 0) return false;
  int sw = origen.right - origen.left;
  int sh = origen.bottom - origen.top;
  if (sw < 1 || sh < 1) return false;
  int ow = destino.right - destino.left;
  int oh = destino.bottom - destino.top;
  // The reported size is never enlarged beyond the source, axis by axis: a source of 100 x 50 for
  // a destination of 200 x 25 is reported as 100 x 25.
  if (static_cast<float>(ow) / static_cast<float>(sw) > 1.0f) ow = sw;
  if (static_cast<float>(oh) / static_cast<float>(sh) > 1.0f) oh = sh;
  TRectIG copia = origen;
  if (!visor->Generate_Sub_Bitmap(copia, destino, params)) return false;
  origen = TRectIG(0, 0, ow, oh);
  return true;
}

// The object is emptied first, so a failed load doesn't leave the previous image in place. Only
// the exact lower-case prefix leads to a download; other names are tried as they stand, and then
// as a member of a zip.
bool TDibIGformat::Lee(char const* nom_fitx, DString& error, TMonitorProc* monitor, char const* switches) {
  Deletea();
  if (nom_fitx == nullptr) return false;
  if (std::strncmp(nom_fitx, "http://", 7) == 0) {
    DescargaTemporal descarga(nom_fitx);
    if (!descarga.Valida()) {
      error += "Error creating a temporary folder for the download of ";
      error += nom_fitx;
      return false;
    }
    THttpClient cliente;
    if (!cliente.Download_To_File(nom_fitx, descarga.Fichero().c_str(), error, monitor)) return false;
    return Lee2(descarga.Fichero().c_str(), error, monitor, switches);
  }
  // Keeps the text from before the first attempt, so that a successful second attempt can remove
  // only what the first one added.
  DString antes(error);
  if (Lee2(nom_fitx, error, monitor, switches)) return true;
  // A memory block has no folder a zip could stand for.
  if (TBloqueRmap::Es_Rmap(nom_fitx)) return false;
  TZipMemberFile miembro{TStringNomFitx(nom_fitx)};
  if (!miembro.extraido || !Lee2(miembro.nom_extraido.c_str(), error, monitor, switches)) return false;
  // Read from the zip: the message of the missing file no longer applies.
  error = antes;
  return true;
}

// The built-in readers are tested before the plug-ins, so a plug-in that also accepts BMP or GIF
// isn't asked for those. An extension that nobody takes adds an error naming the file.
bool TDibIGformat::Lee2(char const* nom_fitx, DString& error, TMonitorProc* monitor, char const* switches) {
  TStringNomFitx nombre(nom_fitx);
  if (nombre.es_extension("BMP")) return ReadFile_BMP(nom_fitx, error, monitor);
  if (nombre.es_extension("QBMP")) return Lee_QBMP(nom_fitx, error);
  if (nombre.es_extension("DEM9")) return Lee_DEM9(nom_fitx, error);
  if (nombre.es_extension("RMAP") || nombre.es_extension("QDEM") || nombre.es_extension("RTMAP") ||
      nombre.es_extension("RMAPF")) {
    return Lee_QuorvGPS_Format(nom_fitx, error, monitor, switches);
  }
  if (nombre.es_extension("RMAPT") || nombre.es_extension("RTILE")) {
    return Lee_Tiles_Format(nom_fitx, nullptr, error, monitor, switches);
  }
  if (nombre.es_extension("GIF")) return Lee_GIF(nom_fitx, error);
  if (TListaMapasPlugIn::Global().Can_Read_Image(nombre)) {
    // Lives until the plug-in has finished opening, because miembro.Nombre() refers to a block
    // that is released with this object.
    MiembroEnMemoria miembro;
    switch (miembro.Lee(nom_fitx, error)) {
      case MiembroEnMemoria::kLeido:
        return Lee_PlugIn(miembro.Nombre(), error, monitor, switches);
      case MiembroEnMemoria::kError:
        return false;
      case MiembroEnMemoria::kNoEsMiembro:
        break;
    }
    return Lee_PlugIn(nom_fitx, error, monitor, switches);
  }
  error += "Unknown bitmap file extension: ";
  error += nombre.nom_fitx_ext();
  return false;
}

bool TDibIGformat::Lee_QBMP(char const* nom_fitx, DString& error) {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(nom_fitx), FZKV_READ | FZKV_BINARY)) {
    DString texto;
    texto.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"), nom_fitx);
    error += texto;
    return false;
  }
  return TDibIG::Lee_QBMP(f, error, nullptr);
}

bool TDibIGformat::Guarda_QBMP(char const* nom_fitx, DString& error) const {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(nom_fitx), FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE)) {
    DString texto;
    texto.Dsprintf(TIdiomaDefGPS::Formato('E', 51, "s", "Cannot create file %s"), nom_fitx);
    error += texto;
    return false;
  }
  // In the closing steps below, Cierra stands to the left of &&, so both closes run even when
  // writing has failed, and one failure is enough to return false.
  bool ok = TDibIG::Guarda_QBMP(f, error, nullptr);
  // The first close ends the data, the second puts it in place of the old file.
  ok = f.Cierra(&error) && ok;
  ok = f.Cierra(&error) && ok;
  return ok;
}

bool TDibIGformat::Lee_DEM9(char const* nom_fitx, DString& error) {
  TStringNomFitx nombre(nom_fitx);
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) {
    error += "Error: File not found: ";
    error += nombre.nom_fitx_ext();
    return false;
  }
  int64_t tam = f.FileSize64();
  // A size of zero or above the limit gives an empty vector, which the next test reports as a read
  // error without a large allocation.
  std::vector<uint8_t> datos(static_cast<size_t>(tam > 0 && tam <= kMaxFicheroDem9 ? tam : 0));
  if (datos.empty() || !f.LeeBytes(datos.data(), static_cast<int>(datos.size()))) {
    error += "Error reading dem9 file";
    return false;
  }
  TDibIG tile;
  // The tile is decoded into a separate bitmap, so damaged data can't leave this object half
  // filled. The negative height asks for top-down rows, as in a BMP header.
  if (!tile.Crea(128, -128, 16) || Decode_DEM9_Into(datos.data(), tam, tile) != 1) {
    error += "Error unpacking the DEM9 data of ";
    error += nombre.nom_fitx_ext();
    return false;
  }
  TDibIG::Deletea();
  Swap(tile);
  return true;
}

// Needs a viewer already installed through Set_Visor, and opens it. A raster that fits in memory
// is turned into an ordinary bitmap unless mantener_dinamico asks to keep the viewer.
bool TDibIGformat::Lee_GranBitmap(char const* nom_fitx, DString& error, TMonitorProc* monitor, bool mantener_dinamico,
                                  char const* switches) {
  if (visor == nullptr) return false;
  if (!visor->Open(TStringNomFitx(nom_fitx), error, 1, switches)) {
    // Drops the viewer that failed to open, so that later size calls don't ask it.
    Set_Visor(nullptr, true);
    return false;
  }
  if (visor->Fits_In_Memory() && !mantener_dinamico) return Carga_GranBitmapEntero(nom_fitx, error, monitor);
  // Genera_SubTdib2 refuses to work until this flag is set.
  visor->sirve_subimagenes = 1;
  return true;
}

// Turns the viewer into a plain bitmap by asking for the whole raster at full size. An owned
// viewer is deleted whether or not that succeeds, so afterwards the object has no viewer in either
// case.
bool TDibIGformat::Carga_GranBitmapEntero(char const* /*nom_fitx*/, DString& error, TMonitorProc* /*monitor*/) {
  if (visor == nullptr) return false;
  TVisorGrandesBitmaps* fuente = visor;
  bool propio = visor_propio != 0;
  // Detached before drawing because params.dib points back to this object: with visor still set,
  // Width and Height would answer for the viewer, and Deletea could destroy it while it is
  // drawing.
  visor = nullptr;
  visor_propio = 1;
  int w = fuente->width;
  // A negative height marks a top-down raster; the rectangles need its magnitude.
  int h = fuente->height < 0 ? -fuente->height : fuente->height;
  TParamsSubTDib params;
  params.dib = this;
  // The whole raster: rectangles exclude their right and bottom edges.
  TRectIG origen(0, 0, w, h);
  bool ok = fuente->Generate_Sub_Bitmap(origen, TRectIG(0, 0, w, h), params);
  if (ok) {
    auto* cabecera = const_cast<BITMAPINFOHEADER*>(GetInfo());
    // A native 16-bit image has no information header, so there may be nowhere to store the
    // resolution.
    if (cabecera != nullptr) {
      cabecera->biXPelsPerMeter = kPixelsPorMetro200dpi;
      cabecera->biYPelsPerMeter = kPixelsPorMetro200dpi;
    }
  } else if (!params.texto.IsEmpty()) {
    error = params.texto;
  }
  if (propio) delete fuente;
  return ok;
}

// Reads the size and depth without loading pixels, for BMP and plug-in formats only; other
// extensions return false even when Lee can load them.
bool TDibIGformat::Lee_Cabecera_File(char const* nom_fitx, int& width, int& height, int& bpp) {
  if (nom_fitx == nullptr) return false;
  TStringNomFitx const nombre(nom_fitx);
  if (nombre.es_extension("BMP")) return Lee_Cabecera_File_BMP(nom_fitx, width, height, bpp);
  if (TListaMapasPlugIn::Global().Can_Read_Image(nombre)) return Lee_PlugIn_Cabecera(nom_fitx, width, height, bpp);
  return false;
}

bool TDibIGformat::Lee_PlugIn_Cabecera(char const* nom_fitx, int& width, int& height, int& bpp) {
  if (nom_fitx == nullptr) return false;
  DString error;
  MiembroEnMemoria miembro;
  MiembroEnMemoria::Estado const estado = miembro.Lee(nom_fitx, error);
  if (estado == MiembroEnMemoria::kError) return false;
  // Declared after miembro, so it is destroyed first and the memory block outlasts the viewer that
  // opened it.
  TVisorPlugInRasters visor_plugin;
  char const* nombre = estado == MiembroEnMemoria::kLeido ? miembro.Nombre() : nom_fitx;
  if (!visor_plugin.Open(TStringNomFitx(nombre), error, 1, nullptr)) return false;
  width = visor_plugin.width;
  height = visor_plugin.height;
  bpp = visor_plugin.Get_Bits_Per_Pixel();
  return true;
}

// Opens the file with a plug-in viewer and then chooses how to keep it. A raster that describes
// its cells, or /forcetiles, leads to the cell cache; /notiles overrides both and loads the whole
// raster; the remaining ones are loaded whole if they fit and served by the viewer otherwise.
bool TDibIGformat::Lee_PlugIn(char const* nom_fitx, DString& error, TMonitorProc* monitor, char const* switches) {
  Deletea();
  if (nom_fitx == nullptr) return false;
  auto visor_plugin = std::make_unique<TVisorPlugInRasters>();
  if (!visor_plugin->Open(TStringNomFitx(nom_fitx), error, 1, switches)) return false;
  // Opened, nothing loaded: the caller only wanted to know that the plug-in reads it.
  if (Tiene_Switch(switches, "/nobits")) return true;
  TPlugInCacheValues valores;
  bool const descrito = visor_plugin->Get_Extra_Header(valores);
  bool const forcetiles = Tiene_Switch(switches, "/forcetiles");
  bool const notiles = Tiene_Switch(switches, "/notiles");
  // A cached viewer divides by its cell sides.
  if (valores.cell_width < 1) valores.cell_width = kLadoCeldaPorDefecto;
  if (valores.cell_height < 1) valores.cell_height = kLadoCeldaPorDefecto;
  if ((descrito || forcetiles) && !notiles) {
    // The plug-in counts its zones' rows from the top, while the cell painter stores the cells of a
    // raster with positive height bottom row first: wrapped, the raster reports itself top-down, as
    // the tiled raster does.
    visor_plugin->Serve_Cell_Cache();
    // The cell sides must be corrected before this point. release() passes the plug-in viewer to
    // the cache, and Set_Visor makes this object the owner of the cache.
    Set_Visor(new TVisorQuorvGPSFormat_Cache(visor_plugin.release(), valores.cell_width, valores.cell_height,
                                             valores.threaded, valores.level_bias, valores.disk_cache,
                                             valores.progress_bar, valores.ecw_flag, valores.thread_limit, 0),
              true);
    // Without /forcetiles a cached raster that fits in memory is still loaded whole.
    return Lee_GranBitmap(nom_fitx, error, monitor, forcetiles, nullptr);
  }
  Set_Visor(visor_plugin.release(), true);
  // Goes straight to the full load, without the second opening and the memory test in
  // Lee_GranBitmap.
  if (notiles) return Carga_GranBitmapEntero(nom_fitx, error, monitor);
  return Lee_GranBitmap(nom_fitx, error, monitor, false, nullptr);
}

// Reads the program's own raster format. With /nocache the viewer is installed directly; otherwise
// the file is opened once to learn its size and cells, closed, and opened again by Lee_GranBitmap
// through the viewer finally chosen.
bool TDibIGformat::Lee_QuorvGPS_Format(char const* nom_fitx, DString& error, TMonitorProc* monitor,
                                       char const* switches) {
  Deletea();
  if (nom_fitx == nullptr) return false;
  bool const solo_cabecera = Tiene_Switch(switches, "/OnlyHeader");
  bool const sin_cache = Tiene_Switch(switches, "/nocache");
  bool const forcetiles = Tiene_Switch(switches, "/forcetiles");
  if (sin_cache) {
    Set_Visor(new TVisorQuorvGPSFormat(), true);
    return Lee_GranBitmap(nom_fitx, error, monitor, forcetiles, switches);
  }
  auto lector = std::make_unique<TVisorQuorvGPSFormat>();
  if (!lector->Open(TStringNomFitx(nom_fitx), error, 1, switches)) return false;
  // A small raster gains nothing from a cell cache, and /OnlyHeader needs no cells, so both use
  // the plain viewer.
  if (lector->Fits_In_Memory() || solo_cabecera) {
    lector->Close();
    Set_Visor(lector.release(), true);
    return Lee_GranBitmap(nom_fitx, error, monitor, false, nullptr);
  }
  // Copied before the constructor call below: reading them there next to lector.release() would be
  // unsafe, since arguments have no fixed order and the pointer might already be null.
  int32_t const ancho_celda = lector->cell_width;
  int32_t const alto_celda = lector->cell_height;
  lector->Close();
  Set_Visor(new TVisorQuorvGPSFormat_Cache(lector.release(), ancho_celda, alto_celda, true, kSesgoNivelPropio, true,
                                           false, false, 0, 0),
            true);
  return Lee_GranBitmap(nom_fitx, error, monitor, forcetiles, nullptr);
}

// Takes the tile description from an XML element already in memory. The check demands one "rtile"
// element with a single child, and that child is what Lee_Tiles_Format reads as the index.
bool TDibIGformat::Lee_XML(TItemXML const& item, char const* nom_fitx, DString& error, char const* switches) {
  Deletea();
  if (item != "rtile" || item.Num_Children() != 1) {
    error = "A raster description must be one \"rtile\" element with one child, not \"";
    error += item.nombre;
    error += "\"";
    return false;
  }
  return Lee_Tiles_Format(nom_fitx, &item.Child(0), error, nullptr, switches);
}

// Opens a tiled raster from an XML index when item is given, otherwise from the named file. A null
// name becomes an empty one, as can happen with a description that has no file.
bool TDibIGformat::Lee_Tiles_Format(char const* nom_fitx, TItemXML const* item, DString& error, TMonitorProc* monitor,
                                    char const* switches) {
  Deletea();
  if (nom_fitx == nullptr) nom_fitx = "";
  bool const solo_cabecera = Tiene_Switch(switches, "/OnlyHeader");
  bool const sin_cache = Tiene_Switch(switches, "/nocache");
  auto tiles = std::make_unique<TRasterFileTilesMultLayer>();
  TStringNomFitx const nombre(nom_fitx);
  bool const abierto = item != nullptr ? tiles->Read_Index(*item, nombre, error) : tiles->Open(nombre, error, 1, switches);
  if (!abierto) return false;
  if (tiles->Fits_In_Memory() || solo_cabecera || sin_cache) {
    // The tiles are already open, so they are installed without Lee_GranBitmap, which would open
    // them again; its flag for serving sub-images has to be set here. Even a raster that fits in
    // memory stays a viewer on this path.
    tiles->sirve_subimagenes = 1;
    Set_Visor(tiles.release(), true);
    return true;
  }
  // Read before release() hands the tiles to the cache, after which the local pointer is null.
  int32_t const ancho_celda = tiles->cell_width;
  int32_t const alto_celda = tiles->cell_height;
  auto* cache = new TVisorQuorvGPSFormat_Cache(tiles.release(), ancho_celda, alto_celda, true, kSesgoNivelPropio, true,
                                               false, false, 0, 0);
  // Tiles not yet on disk are left blank instead of drawn as the placeholder.
  cache->display_flags[0] = 0;
  Set_Visor(cache, true);
  return Lee_GranBitmap(nom_fitx, error, monitor, false, nullptr);
}
