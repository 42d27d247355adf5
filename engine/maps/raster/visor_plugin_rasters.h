#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/maps/plugin_calls.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "plugins/quorv_plugin.h"

class THttpClient;
class TMonitorProc;

// How a cached viewer over a plug-in raster is built: what the plug-in asked for when it opened the
// raster, or the image loader's defaults.
struct QUORV_API TPlugInCacheValues {
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  bool threaded = true;
  double level_bias = 0.5;
  bool progress_bar = true;
  bool ecw_flag = false;
  bool disk_cache = false;
  // 0: one global loader thread; above 0: at most this many cell loaders at once.
  int32_t thread_limit = 0;
};

// How the download service of a plug-in raster reaches the network: the HTTP client's download to a
// file (`fichero` set; the announced name and content type filled where the road knows them) or to
// memory (into `texto`). Only tests put another in its place.
struct QUORV_API TPlugInDownloadHook {
  using TDescarga = bool (*)(THttpClient& cliente, char const* url, char const* fichero, DString& texto,
                             DString& error, TMonitorProc* monitor, DString& nombre_cabecera,
                             DString& tipo_contenido);
  // The hook in force; the previous one is answered.
  static TDescarga Set(TDescarga descarga);
  static bool Por_Defecto(THttpClient& cliente, char const* url, char const* fichero, DString& texto, DString& error,
                          TMonitorProc* monitor, DString& nombre_cabecera, DString& tipo_contenido);
};

// The raster viewer over a raster that a format plug-in reads: the plug-in that declares the file's
// extension opens it and serves its zones. Zones may be asked for from loader threads; every call into
// the plug-in goes under the viewer's lock unless the plug-in said "concurrent", which frees its zone reads
// only.
class QUORV_API TVisorPlugInRasters : public TVisorGrandesBitmaps {
 public:
  TVisorPlugInRasters();
  ~TVisorPlugInRasters() override;

  void Close() override;
  // Opens once: a second call answers true without calling the plug-in. `opciones` reaches the
  // plug-in as the handle's user value.
  bool Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) override;
  // The source rectangle (right and bottom excluded) read by the plug-in at the target's size into
  // the parameters' bitmap, or into a temporary bitmap swapped in on success when the parameters ask
  // for it. Served: result state 1 and the tile scale the plug-in gave.
  // A rectangle reaching past the raster is the plug-in's to refuse, unless the raster serves a cell
  // cache (`Serve_Cell_Cache`).
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override;
  bool Fits_In_Memory() override;
  int Get_Bits_Per_Pixel() override;
  // The file's calibration text as the plug-ins read it.
  bool Read_Extra_Data(DString& texto, DString& error) override;
  // Both out values 0; answers whether the plug-in lets the cell cache recut its cells.
  bool Consulta_15(int32_t& primero, int32_t a, int32_t b, int32_t& ultimo) override;
  // The plug-in's text of the place at longitude x, latitude y (degrees, current datum); a and b and
  // the flag are not the plug-in's business. False with "Err1 " and its reason when it has none.
  bool Get_Location_Text(double x, double y, double a, double b, DString& texto, int flag) override;
  int Consulta_18(int /*a*/, int /*b*/) override { return -1; }
  // The plug-in's layer scales; false without any.
  bool Export_Items(Vector<DString>& lista) override;
  int Get_Source_Value() override { return opciones.num_levels; }
  int64_t Memory_Used() override;

  // False unless the plug-in asked for caching; else its values replace all of `valores` and the
  // subclass value becomes its pixel format.
  bool Get_Extra_Header(TPlugInCacheValues& valores);

  // The raster becomes the source of a cell cache, which stores the cells of a raster with positive
  // height bottom row first while the plug-in counts its zones' rows from the top: from now on the
  // height reported is negative (top-down), and a cell reaching past the raster's right or bottom edge
  // gets the part inside at its share of the target and blank pixels beyond it.
  void Serve_Cell_Cache();

  // The service's fetch: the request's URL into its file or buffer, through the service's client.
  // False with the request's error field filled for a null or refused request, a file outside the
  // serving plug-in's temporary folder or a failed download.
  static int32_t Fetch(void* contexto, TPlugInFetchRequest* peticion);

  class TServicioDescarga;

 private:
  bool Genera_Con_Borde(TRectIG const& origen, int32_t ancho, int32_t alto, TParamsSubTDib& params);

 public:

  TPlugInRasterHandle handle;
  TPlugInRasterOptions opciones;
  TCriticalSection lock;
  TStringNomFitx file_name;
  uint8_t abierto;
  // Set by `Serve_Cell_Cache`.
  uint8_t fuente_de_cache;
  // The download service the handle hands the plug-in; exists while the raster is open.
  TServicioDescarga* servicio;
  // The first zone's palette of a raster of 8 bits or fewer whose palette the plug-in keeps constant;
  // 0x00RRGGBB values.
  uint32_t* paleta;
  int32_t num_paleta;
};
