#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"
#include "platform/wintypes.h"

class IDC;
class TAltServer;
class TCriticalSection;
class TDibIG;
class TFicheroZKV;
class TFiltroDib;
class TMatriz3;
class TMatriz4;
class TMonitorProc;

// Told when a bitmap's pixels were replaced behind its users' back (a drawing context bound to
// them, a texture made from them). The bitmap does not own its listener.
class QUORV_API TDibIGListener {
 public:
  virtual ~TDibIGListener() = default;
  virtual void Modificado(TDibIG* dib) = 0;
};

// The {function, context} pair told when a background cell load starts and ends; the progress is
// -1.0 at both ends.
struct TProgresoCallback {
  void (*funcion)(void* contexto, double progreso);
  void* contexto;
};

// A sub-image request handed to bitmaps, raster viewers and map painters; it carries the request
// and its results. The member order is fixed: other code names the unnamed members by position.
class QUORV_API TParamsSubTDib {
 public:
  TParamsSubTDib();

  // 1: the bitmap that receives the sub-image.
  TDibIG* dib;
  // 2: the context to draw into; null draws into `dib`.
  IDC* dc;
  // 3: set while the view is being dragged or zoomed.
  uint8_t estado_interaccion;
  // 4: stepped once per drawn cell; its stop request ends the painting.
  TMonitorProc* monitor;
  // 5: handed to new cells, told when a background load starts and ends.
  TProgresoCallback* progreso_callback;
  // 6: the colour made transparent when drawing; null for none.
  TColorIG* color_transparente;
  // 7: 0 asks for a synchronous load.
  uint8_t multithread;
  // 8
  int32_t octavo;
  // 9: error or message text of the request.
  DString texto;
  // 10: out: mean load progress of the drawn cells, 1.0 all loaded.
  double calidad_media;
  // 11: in/out: smallest non-zero grid refresh tick of the drawn 3D cells.
  uint32_t refresco_malla_min;
  // 12: out: 0 nothing drawn, 1 drawn into `dib`, 2 drawn into the context.
  int32_t estado_resultado;
  // 13: out: the viewer's last tile scale (a plug-in raster's resolution).
  double escala_tile;
  // 14: draw the loading bar over cells not yet loaded.
  uint8_t mostrar_progreso;
  // 15: handed to a plug-in raster's zone read.
  int32_t decimoquinto;
  // 16-19: the first flag, find-only (the cache answers what it holds without loading or waiting),
  // read through a temporary bitmap swapped into `dib`, draw through the 2D transform.
  uint8_t flag_primero;
  uint8_t solo_buscar;
  uint8_t leer_en_temporal;
  uint8_t usar_transformacion_2d;
  // 20: alpha of the drawn cells, 255 opaque (257 asks for hill shading).
  int32_t valor_display;
  // 21: kind of filtered cell image: 1 display, 2 texture.
  int32_t modo_sombreado;
  // 22
  int32_t vigesimo_segundo;
  // 23: 0 to 3, the direction of a 3D view.
  int32_t cuadrante_vista;
  // 24: the map rotation used with `usar_transformacion_2d`.
  TMatriz3* transformacion_2d;
  // 25: nine doubles, row by row.
  double const* proyeccion;
  // 26: used by the cell mesh.
  TMatriz3* transformacion_modelo_3d;
  // 27: 0 plain 2D; not 0 a 3D request; 2 a 3D mesh with texture.
  int32_t modo_dibujo;
  // 28
  TMatriz4* matriz_vista_3d;
  // 29: the source of terrain grids with its time budget.
  TAltServer* servidor_alturas;
  // 30: ratio of the map's resolution to the view's.
  float escala;
  // 31: five points (x, y): the eye's ground position, then two points on each side line of the
  // view on the ground.
  double geometria_vista[10];
  // 32
  uint8_t ultimo_flag;
};

// An in-memory bitmap of 1, 2, 4, 8, 16, 24 or 32 bits per pixel in the row layout of a Windows
// device-independent bitmap: rows padded to 4 bytes, a negative height for top-down rows. Every
// operation addresses rows in memory order; only SetYDirection changes the order.
//
// Pixels live in one of two stores. The native store holds 16-bit images: (width + 2) x |height|
// words. Every other image, and 16-bit images that asked for it, keeps a header copy (the 40-byte
// header, the three masks when the compression is BI_BITFIELDS, then the palette) with a pixel block
// of its own (or of the caller, Crea3). 16-bit pixels are 5-6-5, or 5-5-5 for a header without masks
// and for a native store converted to 5-5-5; each pixel is read and written in its image's format.
//
// 16-bit images may carry an alpha plane: one transparency byte per pixel slot (0 opaque, 255 clear),
// rows of ScanBytes (width, 16) / 2 bytes in the pixels' order, colours premultiplied.
//
// A bitmap is used by one thread at a time; MemoriaUsada, ConvertDIB_Bits and ConvertDIB_16xAlpha
// also hold the one global bitmap lock, a leaf lock.
class QUORV_API TDibIG {
 public:
  TDibIG();
  TDibIG(TDibIG const&) = delete;
  TDibIG& operator=(TDibIG const&) = delete;
  virtual ~TDibIG();

  // ---- Virtual operations, in slot order ----

  virtual int Width() const;
  // Signed: negative for top-down rows.
  virtual int Height() const;
  // Black outside the image or without pixels.
  virtual TColorIG GetPixel(int x, int y) const;
  virtual TColorIG GetPixel_Ex(int x, int y, TParamsSubTDib& params) const;
  virtual bool RecellImage();
  // Bytes held, texture included; under the global bitmap lock.
  virtual int64_t MemoriaUsada();
  // Frees the alpha plane, the pixels with the header copy, the native store and the texture.
  virtual void Deletea();
  virtual bool Genera_SubTdib2(TRectIG const& destino, TRectIG& origen, TParamsSubTDib& params);
  virtual bool EsDinamico() const;
  virtual int Bits_Per_Pixel() const;
  // A new array the caller frees with delete[]: the palette as 0x00RRGGBB values (count = the
  // header's), or for a 16-bit image made with masks the three masks; null with count 0 otherwise.
  virtual uint32_t* GetPalete(int& num_colores) const;
  // Replaces the image by what the filter makes of it when the filter accepts it; whether it did.
  virtual bool Aplica_Filtro(TFiltroDib* filtro);
  virtual void ResetFiltro(int tipo);
  virtual void SetTransparentColor(TColorIG color, uint8_t alpha);

  // ---- Creation ----

  // Row size of a depth, padded to 4 bytes; 0 for a size that does not fit 32 bits.
  static int ScanBytes(int width, int bpp);
  // The full palette of a depth: 2, 4, 16, 256 entries up to 8 bits, 0 above, -1 for no depth.
  static int NumColoresDepth(int bpp);
  // The one global bitmap lock, alive for the whole program.
  static TCriticalSection* Seccion_Bitmaps();

  // width >= 1, height != 0 (negative: top-down), bpp 1, 2, 4, 8, 16, 24 or 32, and ScanBytes x
  // |height| within 32 bits; false otherwise (the bitmap then is empty). With the size and depth it
  // already has it keeps its pixels. 16 bits without `forzar_dib` gives a 5-6-5 native store. Up to
  // 8 bits, `colores` above 0 is the palette size; `paleta` (0x00RRGGBB values) is used only with it,
  // else entry i is (i, i, i). New pixels are zero.
  bool Crea(int width, int height, int bpp, int colores = 0, uint32_t const* paleta = nullptr,
            bool forzar_dib = false);
  bool Crea_Info2(int width, int height, int bpp, int colores = 0, uint32_t const* paleta = nullptr) {
    return Crea(width, height, bpp, colores, paleta, false);
  }
  // A header-kind image whose pixels are the caller's block (rows of `line_size` bytes, at least the
  // padded row size), which the bitmap never frees.
  bool Crea3(int width, int height, int bpp, int colores, uint32_t const* paleta, void* bits,
             int line_size);
  // Makes the pixel block and header copy from a header that the masks (BI_BITFIELDS) and the
  // palette (biClrUsed entries, the full table of the depth when 0) follow in memory. The header's
  // size fields are recomputed; a header this class cannot hold answers false. A block that cannot
  // be allocated is logged ("Error creating TDibIG: ").
  bool InfoFromHeader(BITMAPINFOHEADER const* cabecera);
  // There is no shell image loader here: false with "error in loadImageFile " and the extension.
  bool Crea_Usando_SHLoadImageFile(char const* nom_fitx, DString& error);
  // Empties the bitmap; true.
  bool Crea_de_hBitmap();
  // Releases the texture through the OpenGL driver and clears its handle, size and alpha byte; the
  // pixels stay.
  void Deletea_Textura();

  // ---- Queries ----

  int AHeight() const { return Height() < 0 ? -Height() : Height(); }
  TRectIG Rect() const { return TRectIG(0, 0, Width(), AHeight()); }
  int LineSizeBytes() const;
  int BitsSize() const;
  // Flag 1: a native store or a header exists; flag 2: a texture or a power-of-two size.
  bool Es_Ok(int flags) const;
  bool Es_Vacio(int flags) const { return !Es_Ok(flags); }
  bool IsPower2() const;
  // 888 above and below 16 bits; 565 or 555 at 16 bits.
  int GetPixelFormat() const;
  bool Tiene_Alphas() const { return Bits_Per_Pixel() == 32; }
  // The header copy (null for a native store or an empty bitmap).
  BITMAPINFOHEADER const* GetInfo() const;
  int Usage() const { return 0; }
  RGBQUAD* GetPallete() const { return paleta_; }
  int GetNumColorsPallete() const { return num_colores_; }
  // The pixels of whichever store holds them; null without pixels.
  uint8_t* GetBits() const;
  uint16_t* GetBitsMem16() const;
  uint8_t* GetAlphaBits() const { return alpha_; }
  bool Tiene_AlphaBuffer() const { return alpha_ != nullptr; }
  // The identity of the header-kind pixel block; null for a native store (there is no GDI here).
  void* Get_HBITMAP() const;

  // ---- Pixel access (x, y in memory rows) ----

  unsigned GetPixelIndex(int x, int y) const;
  void SetPixel(int x, int y, int valor);
  void SetPixelIndex(int x, int y, int valor) { SetPixel(x, y, valor); }
  // A negative alpha leaves the alpha plane alone.
  void SetPixel(int x, int y, TColorIG color, int alpha);
  void SetAllPixels(TColorIG color);
  void SetAllBytes8(uint8_t valor);
  void SetAllIndexs(int indice);

  // ---- Palette ----

  int IndexColorPal(TColorIG color, bool nearest) const;
  void SetColorIndex(int i, TColorIG color);
  void Crea_Paleta_Grises();
  void Verifica_Paleta_Negro();
  bool EsSoloGrises() const;

  // ---- Alpha plane ----

  // Makes a zeroed plane for a 16-bit image with pixels, or keeps the one it has; whether one exists.
  bool CreaAlphaBuffer();
  void Delete_AlphaBuffer();
  int AlphaLineSize() const { return ScanBytes(PW(), 16) / 2; }

  // ---- Texture link, set by the OpenGL driver when it uploads the bitmap ----

  // How the driver releases a texture; installed by the driver, null until then.
  static void (*release_texture)(TDibIG* dib);

  void Set_Textura(uint32_t textura, int32_t size, int32_t width, int32_t height, uint32_t stamp,
                   uint8_t con_alpha);
  uint32_t Get_Textura() const { return textura_; }
  uint32_t Get_Textura_Stamp() const { return textura_stamp_; }
  uint8_t Textura_Con_Alpha() const { return textura_alpha_; }

  // ---- Listener ----

  void Set_Listener(TDibIGListener* listener) { listener_ = listener; }
  TDibIGListener* Get_Listener() const { return listener_; }
  void Modificado();

  // ---- Whole-image operations ----

  // Exchanges everything but the listener and the texture size.
  void Swap(TDibIG& otro);
  // A copy of the other's size, depth, format, palette, pixels and alpha plane; false when it cannot
  // be created (or the other has no pixels).
  bool Asigna(TDibIG const& otro);
  // Header-kind images of at least 8 bits: the pixel bytes move by dy rows and dx pixels; vacated
  // bytes keep their content and a horizontal move wraps from row to row.
  void Desplaza(int dx, int dy);
  void SetBkColorAlpha(TColorIG color);

  // ---- Conversions ----

  // In place, under the global bitmap lock. Same depth: a 16-bit image changes to the given format
  // (-1 is 565); palette depths to 16 or 24; 16, 24, 32 among themselves; nothing for other pairs.
  // Whether the image now has the depth.
  bool ConvertDIB_Bits(int bits, int formato);
  // The destination becomes this image at the depth (this image unchanged).
  bool ConvertDIB_Bits(int bits, TDibIG& destino) const;
  // Each of these does nothing unless the image has pixels and the source depth; 16-bit sources are
  // read in their own format, `formato` (565 or 555, -1 565) is the format written.
  void ConvertDIB_16_24(int formato);
  // Premultiplication undone, transparency into the alpha byte; the plane goes.
  void ConvertDIB_16_32(int no_usado);
  // Opaque-less copy: alpha bytes 0.
  bool ConvertDIB_16_32b(TDibIG& destino, int formato) const;
  void ConvertDIB_24_16(int formato);
  void ConvertDIB_24_32(uint8_t alpha);
  void ConvertDIB_32_16(int formato, TColorIG const* fondo = nullptr);
  // Without background the alpha byte is dropped; with one each channel is blended over it.
  void ConvertDIB_32_24(TColorIG const* fondo);
  bool ConvierteDIB_Pal_24o16(TDibIG& destino, int bits, int formato) const;
  void Invierte_Rojo_Azul();
  bool ConvertDIB_Grises(TDibIG& destino) const;
  void ConvertDIB_Grises();
  // 5-6-5 with an alpha plane made from a 32-bit image's alpha; other depths only become 5-6-5.
  void ConvertDIB_16xAlpha(bool no_usado = false);
  // Pixels of the key colour stay transparent, every other pixel gets the alpha or-ed in.
  bool ConvertDIB_16xAlpha_conColTransp(TColorIG clave, uint8_t alpha);
  // 16-bit images: red parts become transparent in proportion to their redness.
  void CreaAlphaCanalRojo(int offset);
  // Images of at most 64 pixels and not of 32 bits: the bottom-right colour becomes transparent,
  // the image top-down 5-6-5 with an alpha plane.
  bool Crea_Alphas_RightBottom();

  // ---- BMP files ----

  // Width, height (negative for top-down rows) and depth of a BMP file's header; the outputs are
  // written only when the header was read.
  static bool Lee_Cabecera_File_BMP(char const* nom_fitx, int& width, int& height, int& bpp);
  // "Error: File not found: " with the name when the file cannot be opened.
  bool ReadFile_BMP(char const* nom_fitx, DString& error, TMonitorProc* monitor = nullptr);
  // From the file's current position (a BMP inside a larger file too), with or without the 14-byte
  // file header. Compressions 0 and 3 (masks 5-6-5 and 5-5-5 at 16 bits, blue-green-red bytes at 32
  // bits), depths 1, 4, 8, 16, 24 and 32 (a 12-byte header: 1, 4, 8, 24). Every size is checked
  // against the file before anything is allocated; the image becomes top-down. A failure appends
  // "Error reading the BMP file." and the reason, and leaves the bitmap as it was.
  bool Read_BMP_FicheroZKV(TFicheroZKV& f, bool con_cabecera_fichero, DString& error, TMonitorProc* monitor);
  // Written through a safe save; a native 16-bit image is written as 24 bits, from a copy.
  bool SaveFile_BMP(char const* nom_fitx, DString& error, TMonitorProc* monitor = nullptr) const;
  bool Save_BMP_FicheroZKV(TFicheroZKV& f, bool con_cabecera_fichero, TMonitorProc* monitor) const;

  // ---- Packed bitmap files (.qbmp) ----

  // From the file's current position: false for a bad signature, a version of 3 or more, sizes that
  // are not the image's or that the file cannot hold, or a block that does not unpack; the bitmap then
  // stays as it was. An alpha plane of zeros is dropped. The comment is read only when asked for and
  // stored (version 2).
  bool Lee_QBMP(TFicheroZKV& f, DString& error, DString* comentario = nullptr);
  // 5-6-5 with the alpha plane (from a 32-bit image's alpha), written from a copy; version 2 with
  // the comment when one is given.
  bool Guarda_QBMP(TFicheroZKV& f, DString& error, DString const* comentario = nullptr) const;

  // ---- Resampling and row order (nearest neighbour, truncated source coordinates) ----

  // This bitmap is the destination. The source rectangle lies inside the source; the destination
  // rectangle is clipped to this bitmap.
  bool StretchDIBits(TRectIG const& destino, TRectIG const& origen, TDibIG const& fuente);
  // A reduced copy of the source rectangle into `destino` (never enlarged); the monitor's stop ends it.
  bool Genera_SubTdib_dir(TRectIG const& salida, TRectIG const& origen, TDibIG& destino, bool no_usado,
                          TMonitorProc* monitor) const;
  // The rectangle (inside the image) copied into `destino`; 16-bit sources give 24 bits.
  bool Copia_Trozo(TDibIG& destino, TRectIG const& rect) const;
  // 2 x 2 averaging; nothing for palette images or sides under 2.
  void ReduceHalfSize(void const* no_usado = nullptr);
  // Sides grown to powers of two, new bytes 0x40, rows kept at their memory positions.
  bool ConvertToPower2();
  // Reverses the row order when (height > 0) differs from `bottom_up`; height 0 is the image's own.
  void SetYDirection(bool bottom_up, int height);

 private:
  struct Mem16 {
    int32_t width;
    int32_t height;
    uint16_t* bits;
    int32_t formato;
  };

  // The pixel store's own geometry and depth, which pixel addressing uses whatever a derived image
  // reports through the virtual queries.
  int PW() const;
  int PH() const;
  int PAH() const;
  int PBpp() const;

  static int64_t ScanBytes64(int64_t width, int bpp);
  static bool Tamano_Valido(int width, int height, int bpp);

  // A new empty image of this one's kind (store, 16-bit format), depth, palette and the given size.
  bool Crea_Como(TDibIG const& modelo, int width, int height, int bpp);
  uint8_t* Fila(int y) const;
  uint8_t* FilaAlpha(int y) const;
  void Libera_Header();
  void Pon_Paleta(uint32_t const* paleta, int n);
  TColorIG Lee16(uint16_t w) const;
  uint16_t Pack16(TColorIG c) const;
  bool Convierte16_Formato(int formato);
  // 24- or 32-bit pixels packed into a new 16-bit store of the format.
  void Empaqueta_A16(int bytes_pixel, int formato);

  Mem16* mem16_;
  // Header copy: header, masks, palette.
  uint8_t* info_;
  uint8_t* bits_;
  bool bits_propios_;
  RGBQUAD* paleta_;
  int num_colores_;
  int line_size_;
  uint8_t* alpha_;
  TDibIGListener* listener_;
  uint32_t textura_;
  int32_t textura_size_;
  int32_t textura_width_;
  int32_t textura_height_;
  uint32_t textura_stamp_;
  uint8_t textura_alpha_;
};

// The pixel memory of a bitmap as the drawing code reaches it: the native store's pixels when there
// is one, else the header kind's.
struct QUORV_API TDibIGAccess {
  static uint8_t* Bits(TDibIG const& dib) { return dib.GetBits(); }
  static uint8_t* AlphaBits(TDibIG const& dib) { return dib.GetAlphaBits(); }
};
