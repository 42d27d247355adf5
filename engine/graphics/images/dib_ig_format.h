#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig.h"

class TItemXML;
class TMonitorProc;
class TVisorGrandesBitmaps;

// A bitmap loaded by file name, the reader chosen by the extension (without regard to case). A source
// "http://..." is downloaded first into a private temporary folder; a file that does not load is looked
// for in a zip named like its folder. A dynamic image holds a raster viewer instead of pixels and
// forwards its size, depth, filter, transparency, memory and sub-image requests to it.
//
// Switches of a load, tested by substring: "/nobits", "/forcetiles", "/notiles", "/OnlyHeader",
// "/nocache".
class QUORV_API TDibIGformat : public TDibIG {
 public:
  TDibIGformat();
  ~TDibIGformat() override;

  int Width() const override;
  int Height() const override;
  int64_t MemoriaUsada() override;
  // Deletes an owned viewer too.
  void Deletea() override;
  bool Genera_SubTdib2(TRectIG const& destino, TRectIG& origen, TParamsSubTDib& params) override;
  bool EsDinamico() const override { return visor != nullptr; }
  int Bits_Per_Pixel() const override;
  bool Aplica_Filtro(TFiltroDib* filtro) override;
  void ResetFiltro(int tipo) override;
  virtual bool EsTransparente() const;

  // Viewer none, owned when one is set.
  void Init_NULLs();

  bool Lee(char const* nom_fitx, DString& error, TMonitorProc* monitor = nullptr, char const* switches = nullptr);
  // The reader of the extension, a format plug-in's for the extensions the loaded plug-ins read as
  // images; "Unknown bitmap file extension: " with the name for any other. A plug-in image inside a
  // packet archive reaches the plug-in as a memory block holding the member.
  bool Lee2(char const* nom_fitx, DString& error, TMonitorProc* monitor = nullptr, char const* switches = nullptr);
  // Cannot be opened or created: the engine's language lines 50 and 51 with the file name.
  bool Lee_QBMP(char const* nom_fitx, DString& error);
  bool Guarda_QBMP(char const* nom_fitx, DString& error) const;
  // The first image of a GIF file as a palette image, top-down: 1 bit for a table of 2 entries, 4 for
  // up to 16, else 8. A transparent index makes the palette 256 entries, white beyond the table (and
  // at 255 for a full table without white). Any data that cannot make the whole image, a signature
  // other than "GIF8" included, gives "Error 2 opening gif " and the name.
  bool Lee_GIF(char const* nom_fitx, DString& error);
  // A stand-alone DEM9 tile: 128 x 128 top-down 16-bit samples.
  bool Lee_DEM9(char const* nom_fitx, DString& error);
  // The viewer opens the file; it is loaded whole when it fits in memory and is not kept dynamic,
  // else the image stays dynamic and the viewer serves sub-images.
  bool Lee_GranBitmap(char const* nom_fitx, DString& error, TMonitorProc* monitor, bool mantener_dinamico,
                      char const* switches);
  // The whole raster into this image at 1:1 (200 dots per inch); the viewer is deleted afterwards.
  bool Carga_GranBitmapEntero(char const* nom_fitx, DString& error, TMonitorProc* monitor);
  // An own-format raster ("RMAP", "QDEM", "RTMAP", "RMAPF"): one that fits in memory is loaded whole
  // (with "/OnlyHeader" only its header is read and the reader stays dynamic), a larger one becomes a
  // cached viewer; "/nocache" keeps the reader itself as the viewer, dynamic with "/forcetiles".
  bool Lee_QuorvGPS_Format(char const* nom_fitx, DString& error, TMonitorProc* monitor, char const* switches);
  // Through the plug-in that reads the extension: "/nobits" only opens it; a raster the plug-in
  // describes as cached, or any with "/forcetiles", is wrapped in a cached viewer with the plug-in's
  // cell values and stays dynamic unless it fits in memory and is not forced; "/notiles" loads it whole.
  bool Lee_PlugIn(char const* nom_fitx, DString& error, TMonitorProc* monitor, char const* switches);
  // A tiled raster from its index file, or from an index element when one is given (relative tile
  // names then against the file's folder). "/OnlyHeader" or "/nocache" keep the tiled viewer itself,
  // else it is wrapped in a cached viewer of its cell size that leaves missing cells blank.
  bool Lee_Tiles_Format(char const* nom_fitx, TItemXML const* item, DString& error, TMonitorProc* monitor,
                        char const* switches);
  // Only an "rtile" element with exactly one child describes a raster: a tiled raster index inline.
  bool Lee_XML(TItemXML const& item, char const* nom_fitx, DString& error, char const* switches);
  // Width, height and depth of a BMP file's header or of a plug-in image; the outputs are written only
  // on success.
  static bool Lee_Cabecera_File(char const* nom_fitx, int& width, int& height, int& bpp);
  static bool Lee_PlugIn_Cabecera(char const* nom_fitx, int& width, int& height, int& bpp);

  // Hands a viewer to the image (freeing an owned earlier one).
  void Set_Visor(TVisorGrandesBitmaps* nuevo, bool propio);

  TVisorGrandesBitmaps* visor;
  uint8_t visor_propio;
  DString nombre;
};
