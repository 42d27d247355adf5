#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/graphics/images/dib_ig.h"

class TCapaPolilineas;
class TCapasPolilineas;
struct TDibujoCelda;
class TFicheroZKV;

// The offset constant of a stored byte count: count = (constant - stored) / 2. It is the largest
// value a 21-bit signed field holds, so every count from 0 to 1 048 575 has a bit-packed form.
inline constexpr int32_t kCellSizeOffset = 1048575;
// Byte counts of a cell's stored parts above this fail the cell.
inline constexpr int64_t kCellMaxBytes = 0x1000000;
// The 11-bit point count of a feature record.
inline constexpr int32_t kCellMaxFeaturePoints = 2047;
inline constexpr uint32_t kCellNoRoad = 0xFFFFFF;

enum : int {
  kGeomPolyline = 0,
  kGeomPoint = 1,
  kGeomArea = 3,
};

// The 3D attributes of one feature, 19 bytes as the block painter reads them.
#pragma pack(push, 1)
struct QUORV_API TRegistro3D {
  uint16_t top = 0;
  // 5-6-5 RGB.
  uint16_t color = 0;
  uint16_t base = 0;
  uint16_t valor_d = 0;
  // 1-based index of the feature's first pair in the pair table; 0 none.
  uint16_t lista_pares = 0;
  uint16_t valor_p = 0xFFFF;
  uint16_t valor_q = 0xFFFF;
  // 1-based index into the shading colours.
  uint16_t inicio_sombreado = 0;
  // 1-based index into the height table of the feature's first per-point top; 0 none.
  uint16_t lista_alturas = 0;
  uint8_t valor_e = 0;
};
#pragma pack(pop)
static_assert(sizeof(TRegistro3D) == 19);

// A sub-entry word: value 1 in bits 0-8, value 2 in bits 9-12, flags in bits 13-15.
inline uint32_t Sub_Entry_Word(uint32_t v1, uint32_t v2, uint32_t f1, uint32_t f2, uint32_t f3) {
  return (v1 & 0x1FF) | (v2 & 0xF) << 9 | (f1 & 1) << 13 | (f2 & 1) << 14 | (f3 & 1) << 15;
}

// One feature of a cell: the four stored words, then what the decoder derives.
struct QUORV_API TFeatureVect {
  // Layer id (bits 0-13), point count (14-24), one-way (25), geometry kind (26-27), name mode
  // (28-29), flag B (30).
  uint32_t w0 = 0;
  // Road id (bits 0-23), speed class (24-28, speed = value x 5 km/h), sub-entry count (29-31).
  uint32_t w1 = 0;
  // Reverse flag (bit 0).
  uint32_t w2 = 0;
  // Start level (bits 0-1, signed), end level (2-3, signed), tunnel (4).
  uint32_t w3 = 0;
  TCapaPolilineas* capa = nullptr;
  int32_t primer_punto = 0;
  int32_t offset_nombre = -1;
  int16_t min_x = 0;
  int16_t min_y = 0;
  int16_t max_x = 0;
  int16_t max_y = 0;
  uint32_t* subentradas = nullptr;
  TRegistro3D* registro3d = nullptr;
  // Set by the painter: 1 drawn as a convex fan, 2 tessellated.
  int32_t teselado = 0;

  int32_t Layer_Id() const { return static_cast<int32_t>(w0 & 0x3FFF); }
  int32_t Point_Count() const { return static_cast<int32_t>((w0 >> 14) & 0x7FF); }
  bool One_Way() const { return (w0 >> 25) & 1; }
  int Kind() const { return static_cast<int>((w0 >> 26) & 3); }
  int Name_Mode() const { return static_cast<int>((w0 >> 28) & 3); }
  bool Flag_B() const { return (w0 >> 30) & 1; }
  uint32_t Road_Id() const { return w1 & 0xFFFFFF; }
  int Speed_Class() const { return static_cast<int>((w1 >> 24) & 0x1F); }
  int Sub_Entry_Count() const { return static_cast<int>(w1 >> 29); }
  bool Reverse() const { return w2 & 1; }
  // Signed two-bit levels.
  int Start_Level() const { return Signed2(w3 & 3); }
  int End_Level() const { return Signed2((w3 >> 2) & 3); }
  bool Tunnel() const { return (w3 >> 4) & 1; }

  void Set_Layer_Id(uint32_t v) { w0 = (w0 & ~0x3FFFu) | (v & 0x3FFF); }
  void Set_Point_Count(uint32_t v) { w0 = (w0 & ~(0x7FFu << 14)) | (v & 0x7FF) << 14; }
  void Set_One_Way(bool v) { w0 = (w0 & ~(1u << 25)) | uint32_t{v} << 25; }
  void Set_Kind(uint32_t v) { w0 = (w0 & ~(3u << 26)) | (v & 3) << 26; }
  void Set_Name_Mode(uint32_t v) { w0 = (w0 & ~(3u << 28)) | (v & 3) << 28; }
  void Set_Flag_B(bool v) { w0 = (w0 & ~(1u << 30)) | uint32_t{v} << 30; }
  void Set_Road_Id(uint32_t v) { w1 = (w1 & ~0xFFFFFFu) | (v & 0xFFFFFF); }
  void Set_Speed_Bits(uint32_t v) { w1 = (w1 & ~(0x1Fu << 24)) | (v & 0x1F) << 24; }
  void Set_Sub_Entry_Count(uint32_t v) { w1 = (w1 & 0x1FFFFFFFu) | (v & 7) << 29; }
  void Set_Reverse(bool v) { w2 = (w2 & ~1u) | uint32_t{v}; }
  static int Signed2(uint32_t v) { return (v & 2) ? static_cast<int>(v) - 4 : static_cast<int>(v); }
  void Set_Levels(int inicio, int fin, bool tunel) {
    w3 = (static_cast<uint32_t>(inicio) & 3) | (static_cast<uint32_t>(fin) & 3) << 2 | uint32_t{tunel} << 4;
  }
};

// A text label of older cells.
class QUORV_API TLabelFast {
 public:
  float x = 0.0f;
  float y = 0.0f;
  DString texto;
  TCapaPolilineas* capa = nullptr;
  // The stored layer code the style was looked up by.
  int32_t codigo = 0;
};

// The decoded content of one grid square of one level: its features, their points on a small
// integer grid, names, labels and the optional background, text, sub-entries and 3D attributes.
class QUORV_API TDibVect {
 public:
  TDibVect();
  TDibVect(TDibVect const&) = delete;
  TDibVect& operator=(TDibVect const&) = delete;
  virtual ~TDibVect();

  // Frees every array and sets the counts to 0.
  void Vacia();

  // ---- Accessors ----

  // The feature's cell name, or null.
  char const* Name(int32_t i) const;
  // The zero-ended text after the name, when not empty; single points only.
  char const* Second_Text(int32_t i) const;
  // The text after the second text, when both are not empty.
  char const* Third_Text(int32_t i) const;
  // Point i in grid units; an alternative point goes through the frame-to-grid transform.
  void Point(int32_t i, double& x, double& y) const;
  // The point's packed grid coordinates.
  void Packed_Point(int32_t i, int32_t& x, int32_t& y) const;
  // Against the grid widened by the margin: 8 left of the minimum, 4 right of the maximum, 1 below
  // the minimum, 2 above the maximum.
  int Outcode(int32_t i, int32_t margen) const;
  // The run of consecutive features around i that share its name offset (none when it has none).
  bool Name_Run(int32_t i, int32_t& primero, int32_t& ultimo) const;
  // An estimate of the memory the cell holds.
  int64_t Cell_Memory() const;

  // Grid to frame and back.
  void Grid_To_Frame(double gx, double gy, double& fx, double& fy) const;
  void Frame_To_Grid(double fx, double fy, double& gx, double& gy) const;

  // Makes zero 3D records for the features whose layer has an extrusion height above 0 and shades
  // them with the layer's current pen colour. False, and nothing changed, when the cell already has
  // 3D records of its own or no layer qualifies.
  bool Shade_By_Style();

  // ---- Fields ----

  double oeste = 0.0;
  double este = 0.0;
  double sur = 0.0;
  double norte = 0.0;
  float unidad = 0.0f;
  int32_t num_puntos = 0;
  int32_t num_features = 0;
  TFeatureVect* features = nullptr;
  // names_length bytes and a zero byte beyond them.
  char* nombres = nullptr;
  int32_t longitud_nombres = 0;
  int32_t feature_mas_larga = 0;
  Vector<TLabelFast> etiquetas;
  int16_t ancho_coordenada = 12;
  int16_t mascara_coordenada = 4095;
  int16_t max_coordenada = 4093;
  int16_t min_coordenada = 2;
  TDibIG fondo;
  DString texto_celda;
  uint8_t flag_3d = 0;
  TRegistro3D* registros3d = nullptr;
  uint32_t* sombreado = nullptr;
  int32_t num_sombreado = 0;
  int32_t sombreado_por_estilo = 0;
  uint32_t* subentradas = nullptr;
  int32_t num_subentradas = 0;
  // Frame coordinates, used instead of the packed points when present.
  float* puntos_alternativos = nullptr;
  uint8_t* puntos = nullptr;
  // Texture-coordinate pairs, two 16-bit values each.
  uint16_t* pares = nullptr;
  int32_t capacidad_pares = 0;
  int32_t num_pares = 0;
  int32_t rango_pares_1 = 0;
  int32_t rango_pares_2 = 0;
  uint16_t* alturas = nullptr;
  int32_t capacidad_alturas = 0;
  int32_t num_alturas = 0;
  // The painter's per-point arrays (2, 1 and 1 bytes per point); empty after decoding.
  int16_t* pintor_alturas = nullptr;
  uint8_t* pintor_a = nullptr;
  uint8_t* pintor_b = nullptr;
  // What the painter keeps between paints of the cell; owned.
  TDibujoCelda* dibujo = nullptr;
  // The heading of each point's segment in degrees / 2 (Direction_Table); made once on first need and
  // published whole, since routing threads and the UI thread share the cell. Owned.
  std::atomic<uint8_t*> direcciones{nullptr};
};

// Frees the painter's record of a cell.
QUORV_API void Delete_Cell_Drawing(TDibujoCelda* d);

// The expanded 8-8-8 colour of a 5-6-5 value.
QUORV_API TColorIG Color_565_A_888(uint16_t c);

// Decodes a cell's content (cell coding 0 reads it in place). False, with the cell emptied, on any
// malformed, truncated or out-of-range content; the reason goes to `error` when given.
QUORV_API bool Decode_Cell_Content(TDibVect& d, TFicheroZKV& f, TCapasPolilineas* capas, int nivel, int ancho,
                                   DString* error = nullptr);

// Reads a stored cell at the file's position: cell coding 0 (in place), 1 (zlib) or 2 (stored),
// with the size header of the coding level. False, with the cell emptied, on failure.
QUORV_API bool Read_Cell_Data(TDibVect& d, TFicheroZKV& f, int codificacion, TCapasPolilineas* capas, int nivel,
                              int ancho, DString* error = nullptr);

// The number of slow-read log lines written so far (at most 10 per process).
QUORV_API int Cell_Slow_Read_Lines();
