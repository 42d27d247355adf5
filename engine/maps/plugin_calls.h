#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "plugins/quorv_plugin.h"

class TMonitorProc;

// The text a plug-in hands back through a string callback record.
class QUORV_API TPlugInStringCallbackHost {
 public:
  TPlugInStringCallbackHost();
  TPlugInStringCallbackHost(TPlugInStringCallbackHost const&) = delete;
  TPlugInStringCallbackHost& operator=(TPlugInStringCallbackHost const&) = delete;

  TPlugInStringCallback* Record() { return &registro_; }
  DString const& Texto() const { return texto_; }

 private:
  TPlugInStringCallback registro_;
  DString texto_;
  DString motor_;
};

// Replaces the record's receiving string by the text (null reads as empty).
extern "C" QUORV_API void Plugin_Set_String(TPlugInStringCallback* registro, char const* texto);
// Creates the request's target bitmap from its width, height, bits and palette; nonzero with the pixel
// memory and row size stored in the request, 0 with null pixels for a size the bitmap refuses.
extern "C" QUORV_API int32_t Plugin_Create_Bitmap(TPlugInZoneRequest* peticion);
// The plug-in list's host function with (0, a, b); 0 while none is set.
extern "C" QUORV_API int32_t Plugin_Host_Callback(TPlugInRasterHandle* handle, int32_t a, int32_t b);

// The monitor object handed to a plug-in for one call, over a host monitor that may be null.
class QUORV_API TMonitorProcessPlugInPriv {
 public:
  explicit TMonitorProcessPlugInPriv(TMonitorProc* host);
  TMonitorProcessPlugIn* Objeto() { return &objeto_; }

 private:
  TMonitorProcessPlugIn objeto_;
};

// What a plug-in says of an open raster through its option lines ("key=value", separated by "\r\n";
// keys compared with case; a repeated key overwrites).
class QUORV_API TPlugInRasterOptions {
 public:
  TPlugInRasterOptions() = default;
  TPlugInRasterOptions(TPlugInRasterOptions const&) = delete;
  TPlugInRasterOptions& operator=(TPlugInRasterOptions const&) = delete;
  ~TPlugInRasterOptions() { delete[] palette; }

  // An empty text changes nothing; any other empties the layer scales first.
  void Parse(char const* texto);

  bool constant_palete = true;
  bool cache_it = false;
  int32_t cache_dx = 0;
  int32_t cache_dy = 0;
  bool cache_canRecell = false;
  double cache_quality = 0.5;
  bool cache_multithread = false;
  int32_t concurrent = 0;
  bool bomba = false;
  bool reload = false;
  Vector<double> layer_scales{0, 5};
  bool barritas = true;
  bool cutsburder = false;
  bool cache_disk = false;
  int32_t pixelformat = 0;
  int32_t numcolors = 0;
  // 0x00RRGGBB values, `num_palette` of them.
  uint32_t* palette = nullptr;
  int32_t num_palette = 0;
  int32_t num_levels = 0;
};

// Memory blocks a plug-in may read through "rmap:<address>,<size>.<ext>" names. Only a registered
// block's name reaches a plug-in; a block stays registered while its object lives.
class QUORV_API TBloqueRmap {
 public:
  TBloqueRmap(void const* datos, uint64_t n, char const* extension);
  ~TBloqueRmap();
  TBloqueRmap(TBloqueRmap const&) = delete;
  TBloqueRmap& operator=(TBloqueRmap const&) = delete;

  DString const& Nombre() const { return nombre_; }

  // Whether the name begins with "rmap:" (without regard to case).
  static bool Es_Rmap(char const* nombre);
  // Whether the name is that of a block registered now.
  static bool Registrado(char const* nombre);

 private:
  DString nombre_;
};
