#include "engine/maps/raster/visor_quorv_gps_format.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/elevation/dem9.h"
#include "engine/maps/plugin_calls.h"

namespace {

constexpr char kFirma[] = "QuorvGPSRasterImage";
constexpr int kLongitudFirma = 19;
constexpr int32_t kVersionMinima = 4;
constexpr int32_t kVersionMaxima = 10;
constexpr int32_t kVersionUtf8 = 10;
// The file code pages of the versions: the system ANSI code page, and UTF-8 from version 10.
constexpr int kCodepageAnsi = 1;
constexpr int kCodepageUtf8 = 65001;
constexpr int32_t kMaxPaleta = 256;
// A layer header: width, height, cells across and down.
constexpr int64_t kTamCabeceraCapa = 16;
constexpr int32_t kMaxLineasError = 10;
// Packed cells of encoding 2 may hold up to 300 bytes per pixel, and any cell up to 100 bytes.
constexpr int64_t kMaxBytesPorPixel = 300;
constexpr int64_t kPequenoSiempre = 100;
// zlib's deflate never packs more than 1032 bytes into one (RFC 1951's longest match over the
// shortest code), so a stream of p bytes cannot hold more; a cell announcing more is damaged.
constexpr int64_t kMaxRazonDeflate = 1032;
constexpr int64_t kHolguraDeflate = 64;
// Slack after the bytes of a JPEG cell, which decoders may read ahead into.
constexpr int64_t kHolguraJpeg = 4100;
// Level choice: a source up to 2^0.75 times larger than the target stays at its level, and a hair
// more keeps ratios of exactly a power of two on the finer level.
constexpr double kSesgoNivel = 0.75;
constexpr double kMargenNivel = 0.01;

std::atomic<int32_t> g_lineas_error{0};

char const* kErrorCabecera = "Wrong File Header, the file is corrupted. ";

void Error_Cabecera(DString& error, char const* motivo) {
  error = kErrorCabecera;
  error += motivo;
}

// Little-endian values straight from the file; false when the file ends first.
bool Lee32(TFicheroZKV& f, int32_t& v) {
  uint8_t b[4];
  if (!f.LeeBytes(b, 4)) return false;
  v = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
  return true;
}

bool Lee64(TFicheroZKV& f, int64_t& v) {
  uint8_t b[8];
  if (!f.LeeBytes(b, 8)) return false;
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  v = static_cast<int64_t>(u);
  return true;
}

int64_t Abs64(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

bool Es_Depth(int32_t bpp) {
  return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

// ---- TCapaRaster ----

TCapaRaster::TCapaRaster(TVisorQuorvGPSFormat* visor, int64_t offset, int32_t nivel)
    : TLevelRaster_BASE(visor), visor_(visor), cabecera_erronea_(false) {
  layer_offset = offset;
  level_index = static_cast<float>(nivel);
  scale = static_cast<float>(std::pow(2.0, nivel));
}

bool TCapaRaster::Load_Layer_Header() {
  TCriticalSectionLock lock(visor_->file_lock, true);
  if (width >= 1) return true;
  if (cabecera_erronea_) return false;
  TFicheroZKV& f = visor_->file;
  int64_t const tam = visor_->file_size;
  int32_t w = 0, h = 0, across = 0, down = 0;
  bool ok = f.Abierto() && layer_offset > 0 && layer_offset <= tam - kTamCabeceraCapa;
  if (ok) {
    f.Posicionate64(layer_offset);
    ok = Lee32(f, w) && Lee32(f, h) && Lee32(f, across) && Lee32(f, down);
  }
  int64_t const tabla = layer_offset + kTamCabeceraCapa;
  // The cell table must lie in the file: 8 bytes per cell, counted in 64 bits.
  ok = ok && w >= 1 && h != 0 && h != INT32_MIN && across >= 1 && down >= 1 &&
       static_cast<int64_t>(across) * down <= (tam - tabla) / 8;
  if (!ok) {
    cabecera_erronea_ = true;
    return false;
  }
  if (visor_->height < 0 && visor_->top_down_elevation != 0 && h > 0) h = -h;
  cells_across = across;
  cells_down = down;
  cell_table_position = tabla;
  height = h;
  // Written last: a width of 1 or more tells every reader that the rest is there.
  width = w;
  return true;
}

bool TCapaRaster::Seek_Cell(int32_t column, int32_t row) {
  if (width < 1 || column < 0 || row < 0 || column >= cells_across || row >= cells_down) return false;
  TFicheroZKV& f = visor_->file;
  f.Posicionate64(cell_table_position + (static_cast<int64_t>(column) + static_cast<int64_t>(cells_across) * row) * 8);
  int64_t registro = 0;
  // A record holds at least its encoding.
  if (!Lee64(f, registro) || registro <= 0 || registro > visor_->file_size - 4) return false;
  f.Posicionate64(registro);
  return true;
}

// ---- TCeldaRaster ----

TCeldaRaster::TCeldaRaster(TVisorQuorvGPSFormat* visor, TCapaRaster* capa, int32_t c, int32_t r)
    : TCeldaRaster_BASE(visor, capa, c, r), visor_(visor) {}

int32_t TCeldaRaster::Lineas_Error_Crea() {
  int32_t n = g_lineas_error.load();
  return n < kMaxLineasError ? n : kMaxLineasError;
}

bool TCeldaRaster::Read_Cell(TFicheroZKV& f, DString& /*error*/) {
  loaded.store(0, std::memory_order_release);
  imagen.Deletea();
  bool ok = false;
  int32_t codificacion = 0;
  int64_t const resto_inicial = visor_->file_size - f.PosActual64();
  if (!Lee32(f, codificacion)) return false;
  if (codificacion == 2 || codificacion == 9) {
    int32_t w = 0, h = 0, p = 0;
    if (!Lee32(f, w) || !Lee32(f, h) || !Lee32(f, p)) return false;
    int64_t const area = Abs64(h) * (w < 0 ? 0 : w);
    // Above 2^31 pixels any 32-bit packed size is within the bound (and the product would overflow).
    bool const excesivo = area <= INT32_MAX && p > kMaxBytesPorPixel * area;
    if (excesivo && (codificacion == 9 || p > kPequenoSiempre)) return false;
    if (w < 1 || w > visor_->cell_width || h == 0 || h == INT32_MIN || Abs64(h) > visor_->cell_height) return false;
    if (p < 0 || p > resto_inicial - 16) return false;
    if (visor_->height < 0 && visor_->top_down_elevation != 0 && h > 0) h = -h;
    int const bpp = visor_->bits_per_pixel;
    int64_t const bytes = static_cast<int64_t>(TDibIG::ScanBytes(w, bpp)) * Abs64(h);
    if (bytes <= 0 || bytes > TVisorQuorvGPSFormat::kMaxBytesCelda) return false;
    if (codificacion == 2 && bytes > kMaxRazonDeflate * p + kHolguraDeflate) return false;
    std::unique_ptr<uint8_t[]> datos(new uint8_t[static_cast<size_t>(p > 0 ? p : 1)]);
    if (p > 0 && !f.LeeBytes(datos.get(), p)) return false;
    if (!imagen.Crea(w, h, bpp, visor_->palette_count, visor_->palette)) {
      if (g_lineas_error.fetch_add(1) < kMaxLineasError) RegistraComun("ErrorCreandoBMP en RMAP", true);
      return false;
    }
    if (codificacion == 2) {
      uint32_t n = static_cast<uint32_t>(bytes);
      ok = Desenzipa_MEM_MEM(datos.get(), static_cast<uint32_t>(p), imagen.GetBits(), n) && n == bytes;
    } else {
      ok = Decode_DEM9_Into(datos.get(), p, imagen) == 1;
    }
    if (!ok) imagen.Deletea();
  } else if (codificacion == 7) {
    int32_t s = 0;
    if (!Lee32(f, s) || s < 1 || s > resto_inicial - 8) return false;
    std::unique_ptr<uint8_t[]> datos(new uint8_t[static_cast<size_t>(s + kHolguraJpeg)]());
    if (!f.LeeBytes(datos.get(), s)) return false;
    // The loader reads the bytes through a name that only a registered block answers to.
    TBloqueRmap bloque(datos.get(), static_cast<uint64_t>(s), "jpg");
    DString texto;
    ok = imagen.Lee(bloque.Nombre().c_str(), texto);
    if (!ok) imagen.Deletea();
  }
  // Encoding 8 is an empty cell; other encodings cannot be read.
  loaded.store(ok ? 1 : 0, std::memory_order_release);
  if (ok) Recompute_Memory();
  return ok;
}

// ---- TVisorQuorvGPSFormat ----

TVisorQuorvGPSFormat::TVisorQuorvGPSFormat()
    : opened_read_only(0), extra_data_offset(0), layers(10, 10, true), file_size(0) {
  cell_width = cell_height = 256;
  cell_step_x = cell_step_y = 256;
  Update_Cell_Shifts();
  file_lock = new TCriticalSection();
}

TVisorQuorvGPSFormat::~TVisorQuorvGPSFormat() {
  Close();
  delete file_lock;
  file_lock = nullptr;
}

void TVisorQuorvGPSFormat::Close() {
  TCriticalSectionLock lock(file_lock, true);
  layers.Clear(true);
  if (file.Abierto()) file.Cierra();
  delete[] palette;
  palette = nullptr;
  palette_count = 0;
  filter = nullptr;
  top_down_elevation = 0;
  extra_data_offset = 0;
  file_size = 0;
}

bool TVisorQuorvGPSFormat::Open(TStringNomFitx const& nombre, DString& error, int /*solo_lectura*/,
                                char const* /*opciones*/) {
  if (file.Abierto()) {
    error = "File already opened!";
    return false;
  }
  TCriticalSectionLock lock(file_lock, true);
  file_name = nombre;
  DString motivo;
  // The reader never writes, so the file is opened for reading whatever the caller allows.
  if (!file.Abre(nombre, FZKV_READ | FZKV_BINARY, &motivo)) {
    // The opener's own text does not name the file; a missing file is said so with its name.
    if (motivo.IsEmpty() || !nombre.Verifica_Existencia_Archivo()) {
      error = "File Not Found: ";
      error += nombre.c_str();
    } else {
      error = motivo;
    }
    return false;
  }
  opened_read_only = 1;
  file_size = file.FileSize64();

  char firma[kLongitudFirma + 1] = {};
  int64_t leidos = file_size < kLongitudFirma ? file_size : kLongitudFirma;
  if (leidos > 0 && !file.LeeBytes(firma, static_cast<int>(leidos))) leidos = 0;
  if (leidos < kLongitudFirma || std::memcmp(firma, kFirma, kLongitudFirma) != 0) {
    // The bytes are shown as text: control bytes would break the message.
    for (int64_t i = 0; i < leidos; ++i) {
      auto c = static_cast<unsigned char>(firma[i]);
      if (c < 0x20 || c == 0x7F) firma[i] = '?';
    }
    firma[leidos] = 0;
    error = kErrorCabecera;
    error += firma;
    return false;
  }

  int32_t version = 0;
  if (!Lee32(file, version)) {
    Error_Cabecera(error, "(no version)");
    return false;
  }
  file.SetCodepageFichero(version == kVersionUtf8 ? kCodepageUtf8 : kCodepageAnsi);
  if (version < kVersionMinima) {
    error = TIdiomaDefGPS::Formato('E', 253, "", "Unsupported raster file version: ");
    error << version;
    return false;
  }
  if (version > kVersionMaxima) {
    error = TIdiomaDefGPS::Formato('E', 49, "", "This file was made by a newer version of the program.");
    return false;
  }

  int32_t reservado = 0, w = 0, h = 0, bpp = 0, cw = 0, ch = 0;
  bool ok = true;
  if (version >= 6) ok = ok && Lee32(file, reservado);
  if (version >= 7) ok = ok && Lee32(file, reservado);
  ok = ok && Lee32(file, w) && Lee32(file, h) && Lee32(file, bpp) && Lee32(file, reservado) && Lee32(file, cw) &&
       Lee32(file, ch);
  if (!ok) {
    Error_Cabecera(error, "(the header is cut short)");
    return false;
  }
  if (w < 1 || h == 0 || h == INT32_MIN) {
    Error_Cabecera(error, "(image size)");
    return false;
  }
  if (!Es_Depth(bpp)) {
    Error_Cabecera(error, "(bits per pixel)");
    return false;
  }
  if (cw < 1 || ch < 1) {
    Error_Cabecera(error, "(cell size)");
    return false;
  }
  bool const elevacion = nombre.es_extension("qdem");
  if (elevacion && h > 0 && version == 4) {
    h = -h;
    top_down_elevation = 1;
  }
  width = w;
  height = h;
  bits_per_pixel = bpp;
  cell_width = cell_step_x = cw;
  cell_height = cell_step_y = ch;
  Update_Cell_Shifts();

  int32_t n_paleta = 0;
  if (!Lee64(file, extra_data_offset) || !Lee32(file, n_paleta)) {
    Error_Cabecera(error, "(the header is cut short)");
    return false;
  }
  delete[] palette;
  palette = nullptr;
  palette_count = 0;
  if (n_paleta < 0 || n_paleta > kMaxPaleta || int64_t{n_paleta} * 4 > file_size - file.PosActual64()) {
    Error_Cabecera(error, "(palette)");
    return false;
  }
  if (n_paleta >= 1) {
    palette = new uint32_t[static_cast<size_t>(n_paleta)];
    uint8_t b[4 * kMaxPaleta];
    if (!file.LeeBytes(b, 4 * n_paleta)) {
      Error_Cabecera(error, "(palette)");
      return false;
    }
    // Blue, green, red and a byte that is not part of the colour.
    for (int32_t i = 0; i < n_paleta; ++i)
      palette[i] = uint32_t{b[4 * i]} | uint32_t{b[4 * i + 1]} << 8 | uint32_t{b[4 * i + 2]} << 16;
    palette_count = n_paleta;
  }

  int32_t n_capas = 0;
  if (!Lee32(file, n_capas) || n_capas < 0 || int64_t{n_capas} * 8 > file_size - file.PosActual64()) {
    Error_Cabecera(error, "(layer table)");
    return false;
  }
  layers.Clear(true);
  for (int32_t i = 0; i < n_capas; ++i) {
    int64_t offset = 0;
    if (!Lee64(file, offset)) {
      Error_Cabecera(error, "(layer table)");
      return false;
    }
    if (offset <= 0) continue;
    if (offset > file_size - kTamCabeceraCapa) {
      layers.Clear(true);
      Error_Cabecera(error, "(a layer lies past the end of the file)");
      return false;
    }
    layers.Insert(new TCapaRaster(this, offset, i));
  }
  datos_elevacion = elevacion ? 1 : 0;
  return true;
}

bool TVisorQuorvGPSFormat::Fits_In_Memory() {
  int64_t alto = Abs64(height);
  return TVisorGrandesBitmaps::Fits_In_Memory() && width <= cell_width && alto <= cell_height;
}

TCapaRaster* TVisorQuorvGPSFormat::Capa_Para_Nivel(int nivel) {
  int32_t n = layers.Count();
  if (n == 0) return nullptr;
  if (nivel < 0) nivel = 0;
  return &layers[nivel < n ? nivel : n - 1];
}

int TVisorQuorvGPSFormat::Nivel_Para(TRectIG const& origen, TRectIG const& destino, TParamsSubTDib& params) {
  int ancho_destino = destino.right - destino.left;
  int derecha = origen.right == width ? width - 1 : origen.right;
  int64_t ancho_origen = static_cast<int64_t>(derecha) - origen.left + 1;
  float razon = Adjust_Zoom_Ratio(static_cast<float>(ancho_origen) / static_cast<float>(ancho_destino), params);
  float logaritmo = static_cast<float>(std::log2(static_cast<double>(razon)));
  float sesgado = static_cast<float>(static_cast<double>(logaritmo) - kSesgoNivel);
  double nivel = static_cast<double>(sesgado) - kMargenNivel + 1.0;
  // NaN (a ratio of 0 or below) and anything past the layers take the ends.
  if (!(nivel >= 0.0)) return 0;
  if (nivel >= layers.Count()) return layers.Count();
  return static_cast<int>(nivel);
}

bool TVisorQuorvGPSFormat::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) {
  if (destino.right - destino.left < 1) return false;
  TCapaRaster* capa = Capa_Para_Nivel(Nivel_Para(origen, destino, params));
  if (capa == nullptr) return false;
  if (!capa->Load_Layer_Header() || params.dib == nullptr) return false;
  // Each layer's own grid: after an absent slot, or for the last layer standing in for a coarser
  // level, the level number is not the layer's.
  double const izquierda = origen.left / static_cast<double>(capa->scale);
  double const arriba = origen.top / static_cast<double>(capa->scale);
  double const columna = izquierda / cell_width;
  double const fila = arriba / cell_height;
  if (!(columna > -1.0 && columna < capa->cells_across && fila > -1.0 && fila < capa->cells_down)) return false;
  TCeldaRaster celda(this, capa, static_cast<int32_t>(columna), static_cast<int32_t>(fila));
  TCriticalSectionLock lock(file_lock, true);
  bool ok = capa->Seek_Cell(celda.column, celda.row) && celda.Read_Cell(file, params.texto);
  if (ok) params.dib->Swap(celda.imagen);
  return ok;
}

bool TVisorQuorvGPSFormat::Read_Extra_Data(DString& texto, DString& error) {
  if (extra_data_offset <= 0) {
    error = "This image has no exta data section";
    return false;
  }
  TCriticalSectionLock lock(file_lock, true);
  int32_t tipo = 0;
  int32_t n = 0;
  bool ok = file.Abierto() && extra_data_offset <= file_size - 8;
  if (ok) {
    file.Posicionate64(extra_data_offset);
    ok = Lee32(file, tipo) && tipo == 1 && Lee32(file, n) && n >= 0 && n <= file_size - file.PosActual64();
  }
  if (ok) {
    DString leido;
    char* p = leido.pchar(n);
    ok = n == 0 || file.LeeBytes(p, n);
    p[n] = 0;
    if (ok) {
      leido.SetCodepage(file.GetCodepageFichero());
      file.TransformStrCodepage(leido);
      texto = leido;
    }
  }
  if (!ok) error = "Error in the extra data section";
  return ok;
}

int32_t* TVisorQuorvGPSFormat::Get_Value_Table(int& num) {
  if (palette == nullptr || palette_count < 1) {
    num = 0;
    return nullptr;
  }
  auto* copia = new int32_t[static_cast<size_t>(palette_count)];
  for (int32_t i = 0; i < palette_count; ++i) copia[i] = static_cast<int32_t>(palette[i]);
  num = palette_count;
  return copia;
}
