#pragma once

// The satellites panel: the satellites in view read from the current fix's satellite sentences (or a
// binary receiver's satellites text), drawn as a status text, twelve signal bars and a sky plot.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rect_ig.h"

class IDC;

struct QUORV_API TInfoSatelite {
  int32_t PRN = 0;
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;
  // Degrees.
  float Elevation = 0.0f;
  float Azimuth = 0.0f;
  // 0 to 100 (a binary receiver gives 0.2 or 0.8).
  float Signal = 0.0f;
  // Named in the GSA sentence, or marked by the binary text.
  bool Used = false;
};

// Colours as the drawing context takes them (red in the low byte).
namespace colores_satelites {
constexpr int32_t kCelda = 15965895;
constexpr int32_t kUsado = 51200;
constexpr int32_t kNoUsado = 10485760;
}  // namespace colores_satelites

class QUORV_API TMapaSatelites : public TDibIG {
 public:
  TMapaSatelites();
  ~TMapaSatelites() override;
  TMapaSatelites(TMapaSatelites const&) = delete;
  TMapaSatelites& operator=(TMapaSatelites const&) = delete;

  // `text`: the GSV sentences and the GSA sentence of the fix, each beginning with "$", or the
  // binary satellites text; `position`: a position exists; `receiving`: data arrive (false empties the
  // list); `dilution`: the PDOP and HDOP of the binary text. GSV and GSA of every talker are read.
  // Damaged sentences give fewer satellites; a GSA of fewer than 18 fields changes nothing.
  void Lee_Satelites(char const* text, bool position, bool receiving, double dilution);
  // "$ZKVSIRFGSV,0,<n>," then groups of channel, elevation, azimuth, signal and used flag; only the
  // groups present are read.
  void Lee_Satelites_Sirf_ZKV(char const* text, double dilution);
  // Sorts by PRN and drops the later of equal neighbours.
  void Elimina_Repetidos();

  // Portrait (W <= H): the sky plot above, the status text and the bars below; landscape: the text
  // and the bars left, the plot right. `flag` is not used.
  void Pinta(IDC& dc, TRectIG const& rect, bool flag);
  void Pintar_Visor_Valores(IDC& dc, TRectIG const& rect);
  // The first twelve satellites, in list order.
  void Pinta_Barras_Intensidad(IDC& dc, TRectIG const& rect);
  // Every satellite, over "satelites.bmp" of "symbols\internal" (tried once).
  void Pinta_Cielo_Satelites(IDC& dc, TRectIG const& rect);

  bool Picture_Failed = false;
  VectorP<TInfoSatelite> Satellites;
  bool Receiving = false;
  bool Fix_Ok = false;
  // The page shows the sky plot.
  bool Show_Sky = true;
  bool Fix_3D = false;
  double PDOP = 0.0;
  double HDOP = 0.0;
  double VDOP = 0.0;

 private:
  bool picture_loaded_ = false;
};
