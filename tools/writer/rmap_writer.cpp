/*
 * Builds tiled raster files with a pyramid of ever smaller layers, and reads the elevation grids
 * that can feed them. Read_Hgt and Read_Bil turn their input into a 16-bit elevation TRmapImagen.
 * Build_Rmap cuts an image into cells, encodes them, halves the image with Reduce_Half and
 * repeats, collecting everything in a TRmapFichero. Write_Rmap then lays that structure out as
 * bytes, reserving offset tables first and filling them in as each part's place becomes known.
 * Hgt_Header_Text and Set_Byte_Order work only on the text headers that describe such grids.
 */
#include "tools/writer/rmap_writer.h"

#include <strings.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string_view>

#include "tools/writer/bytes_le.h"
#include "tools/writer/dem9_writer.h"

namespace {

constexpr char kFirma[] = "QuorvGPSRasterImage";
constexpr int16_t kSinDato = -32768;
// A picture below this size both ways is written as one cell per layer.
constexpr int32_t kLadoEnMemoria = 1100;
constexpr int32_t kCeldaDefecto = 256;

// Overwrites eight bytes already reserved in s, lowest byte first. It never grows the buffer, so
// pos + 8 must lie within it.
void Cambia64(std::vector<uint8_t>& s, size_t pos, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) s[pos + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

// Mean rounded to nearest, with halves away from zero: 3 / 2 gives 2 and -3 / 2 gives -2. n must
// not be zero.
int32_t Redondea(int64_t suma, int64_t n) {
  return static_cast<int32_t>(std::lround(static_cast<double>(suma) / static_cast<double>(n)));
}

void Componentes(uint32_t color, int32_t c[3]) {
  c[0] = static_cast<int32_t>((color >> 16) & 0xFF);
  c[1] = static_cast<int32_t>((color >> 8) & 0xFF);
  c[2] = static_cast<int32_t>(color & 0xFF);
}

// Smallest squared distance over the three components. On a tie the lowest index wins, and an
// empty palette gives 0.
uint32_t Mas_Cercano(std::vector<uint32_t> const& paleta, int32_t const c[3]) {
  uint32_t mejor = 0;
  int64_t distancia = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < paleta.size(); ++i) {
    int32_t p[3];
    Componentes(paleta[i], p);
    int64_t d = 0;
    for (int k = 0; k < 3; ++k) d += static_cast<int64_t>(p[k] - c[k]) * (p[k] - c[k]);
    if (d < distancia) {
      distancia = d;
      mejor = static_cast<uint32_t>(i);
    }
  }
  return mejor;
}

}  // namespace

// ---- The image ----

int64_t TRmapImagen::RowBytes(int32_t width, int32_t bpp) { return ((static_cast<int64_t>(width) * bpp + 31) / 32) * 4; }

// Below 8 bits the leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 3 starts at
// bit 12, so it is the low half of byte 1. Wider pixels are stored lowest byte first. Coordinates
// are not checked.
uint32_t TRmapImagen::Get(int32_t x, int32_t y) const {
  uint8_t const* f = Fila(y);
  switch (bpp) {
    case 1: case 2: case 4: {
      int64_t bit = static_cast<int64_t>(x) * bpp;
      int desplaza = 8 - bpp - static_cast<int>(bit % 8);
      return (f[bit / 8] >> desplaza) & ((1u << bpp) - 1);
    }
    case 8: return f[x];
    case 16: return uint32_t{f[2 * x]} | uint32_t{f[2 * x + 1]} << 8;
    case 24: return uint32_t{f[3 * x]} | uint32_t{f[3 * x + 1]} << 8 | uint32_t{f[3 * x + 2]} << 16;
    default:
      return uint32_t{f[4 * x]} | uint32_t{f[4 * x + 1]} << 8 | uint32_t{f[4 * x + 2]} << 16 | uint32_t{f[4 * x + 3]} << 24;
  }
}

void TRmapImagen::Set(int32_t x, int32_t y, uint32_t v) {
  uint8_t* f = Fila(y);
  switch (bpp) {
    case 1: case 2: case 4: {
      int64_t bit = static_cast<int64_t>(x) * bpp;
      int desplaza = 8 - bpp - static_cast<int>(bit % 8);
      // Only this pixel's bits are replaced, since its neighbours share the byte. At 2 bits, x = 1
      // has a shift of 4 and a mask of 0x30.
      uint8_t mascara = static_cast<uint8_t>(((1u << bpp) - 1) << desplaza);
      f[bit / 8] = static_cast<uint8_t>((f[bit / 8] & ~mascara) | ((v << desplaza) & mascara));
      return;
    }
    case 8: f[x] = static_cast<uint8_t>(v); return;
    default:
      for (int i = 0; i < bpp / 8; ++i) f[static_cast<int64_t>(x) * (bpp / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

TRmapImagen TRmapImagen::Vacia(int32_t width, int32_t height, int32_t bpp, bool elevacion, std::vector<uint32_t> paleta) {
  TRmapImagen r;
  r.width = width;
  r.height = height;
  r.bpp = bpp;
  r.elevacion = elevacion;
  r.paleta = std::move(paleta);
  r.filas.assign(static_cast<size_t>(RowBytes(width, bpp) * height), 0);
  return r;
}

// Averages 2 x 2 squares. Odd sides round up, so a width of 5 gives 3, and the last column
// averages only the pixels that exist.
TRmapImagen Reduce_Half(TRmapImagen const& a) {
  int32_t w = (a.width + 1) / 2;
  int32_t h = (a.height + 1) / 2;
  TRmapImagen r = TRmapImagen::Vacia(w, h, a.bpp, a.elevacion, a.paleta);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int64_t suma[4] = {0, 0, 0, 0};
      int64_t n = 0;
      for (int32_t dy = 0; dy < 2; ++dy) {
        for (int32_t dx = 0; dx < 2; ++dx) {
          int32_t sx = 2 * x + dx;
          int32_t sy = 2 * y + dy;
          if (sx >= a.width || sy >= a.height) continue;
          uint32_t v = a.Get(sx, sy);
          if (a.elevacion) {
            auto e = static_cast<int16_t>(v);
            // Missing samples add neither to the sum nor to n, so they do not drag heights down:
            // 10, 11, 14 and one gap average 35 / 3, stored as 12. Only a square with no samples
            // stays missing.
            if (e == kSinDato) continue;
            suma[0] += e;
          } else if (a.bpp <= 8) {
            int32_t c[3];
            // Palette indices cannot be averaged, so their colours are, and the nearest entry is
            // looked up afterwards. An index beyond the palette counts as colour 0.
            Componentes(v < a.paleta.size() ? a.paleta[v] : 0, c);
            for (int k = 0; k < 3; ++k) suma[k] += c[k];
          } else if (a.bpp == 16) {
            suma[0] += (v >> 11) & 0x1F;
            suma[1] += (v >> 5) & 0x3F;
            suma[2] += v & 0x1F;
          } else {
            for (int k = 0; k < a.bpp / 8; ++k) suma[k] += (v >> (8 * k)) & 0xFF;
          }
          ++n;
        }
      }
      uint32_t v = 0;
      if (a.elevacion) {
        v = static_cast<uint16_t>(n == 0 ? kSinDato : static_cast<int16_t>(Redondea(suma[0], n)));
      } else if (a.bpp <= 8) {
        int32_t c[3] = {Redondea(suma[0], n), Redondea(suma[1], n), Redondea(suma[2], n)};
        v = Mas_Cercano(a.paleta, c);
      } else if (a.bpp == 16) {
        v = static_cast<uint32_t>(Redondea(suma[0], n)) << 11 | static_cast<uint32_t>(Redondea(suma[1], n)) << 5 |
            static_cast<uint32_t>(Redondea(suma[2], n));
      } else {
        for (int k = 0; k < a.bpp / 8; ++k) v |= static_cast<uint32_t>(Redondea(suma[k], n)) << (8 * k);
      }
      r.Set(x, y, v);
    }
  }
  return r;
}

TRmapImagen Recorta(TRmapImagen const& a, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  // Cuts at the right and bottom edges come out smaller, not padded: from an image 300 wide, a
  // 256-wide cut at x0 = 256 is 44 wide. The corner must lie inside the image.
  w = std::min(w, a.width - x0);
  h = std::min(h, a.height - y0);
  TRmapImagen r = TRmapImagen::Vacia(w, h, a.bpp, a.elevacion, a.paleta);
  for (int32_t y = 0; y < h; ++y) {
    // Whole-byte pixels are copied a row at a time, leaving the row padding zero. Narrower ones go
    // singly, because x0 may fall in the middle of a byte.
    if (a.bpp % 8 == 0) {
      std::memcpy(r.Fila(y), a.Fila(y0 + y) + static_cast<int64_t>(x0) * (a.bpp / 8), static_cast<size_t>(w) * (a.bpp / 8));
    } else {
      for (int32_t x = 0; x < w; ++x) r.Set(x, y, a.Get(x0 + x, y0 + y));
    }
  }
  return r;
}

// ---- Cells ----

bool Encode_Rmap_Cell(TRmapImagen const& c, int32_t codificacion, bool altura_positiva, int zlib_nivel,
                      TRmapCelda& salida, std::string& error) {
  salida = TRmapCelda{};
  salida.codificacion = codificacion;
  salida.w = c.width;
  // The sign of the height carries the row order; the pixel rows are encoded just as they arrive.
  salida.h = altura_positiva ? c.height : -c.height;
  if (codificacion == 2) {
    uLongf n = compressBound(static_cast<uLong>(c.filas.size()));
    salida.datos.resize(n);
    if (compress2(salida.datos.data(), &n, c.filas.data(), static_cast<uLong>(c.filas.size()), zlib_nivel) != Z_OK) {
      error = "zlib cannot pack a cell";
      return false;
    }
    salida.datos.resize(n);
    return true;
  }
  if (codificacion == 9) {
    if (c.bpp != 16) {
      error = "encoding 9 holds 16-bit elevation cells only";
      return false;
    }
    // The encoder gets samples without row padding, so they are copied one by one: a 16-bit row 3
    // wide has 6 bytes of samples but occupies 8 in filas.
    std::vector<int16_t> tile(static_cast<size_t>(c.width) * c.height);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) tile[static_cast<size_t>(y) * c.width + x] = static_cast<int16_t>(c.Get(x, y));
    if (!Encode_DEM9(tile, c.width, c.height, TDem9Opciones{}, salida.datos)) {
      error = "the DEM9 encoder refused a cell";
      return false;
    }
    return true;
  }
  // Encodings 7 and 8 do not come through here; Build_Rmap deals with them itself.
  error = "no cell encoder for encoding " + std::to_string(codificacion);
  return false;
}

void Tamano_Celda(TRmapImagen const& imagen, TRmapOpciones const& o, int32_t& cw, int32_t& ch) {
  cw = o.cell_width;
  ch = o.cell_height;
  // Both sides must be given for either to count; otherwise both are replaced, by the image's own
  // size or by the default square.
  if (cw > 0 && ch > 0) return;
  if (imagen.width < kLadoEnMemoria && imagen.height < kLadoEnMemoria) {
    cw = imagen.width;
    ch = imagen.height;
  } else {
    cw = ch = kCeldaDefecto;
  }
}

bool Build_Rmap(TRmapImagen const& imagen, TRmapOpciones const& o, TRmapFichero& f, std::string& error) {
  if (imagen.width < 1 || imagen.height < 1) {
    error = "the image is empty";
    return false;
  }
  // The result is reset before the cells are encoded, so a later failure leaves f partly built.
  f = TRmapFichero{};
  f.version = o.version;
  f.reservado6 = o.reservado6;
  f.width = imagen.width;
  // Version-4 elevation files keep a positive height over rows stored top first.
  bool const positiva = o.bottom_up || (o.qdem && o.version == 4);
  f.height = positiva ? imagen.height : -imagen.height;
  f.bpp = imagen.bpp;
  f.paleta = imagen.bpp <= 8 ? imagen.paleta : std::vector<uint32_t>{};
  f.con_extra = o.con_extra;
  f.extra = o.extra;
  Tamano_Celda(imagen, o, f.cell_width, f.cell_height);
  // The working copy starts as the full image and is replaced by its half on each pass, so each
  // layer derives from the one before.
  TRmapImagen capa = imagen;
  for (int32_t i = 0;; ++i) {
    TRmapCapa salida;
    // An absent layer still takes its entry and is still halved, so the layers after it keep their
    // index and size.
    salida.presente = std::find(o.ausentes.begin(), o.ausentes.end(), i) == o.ausentes.end();
    if (salida.presente) {
      salida.width = capa.width;
      salida.height = positiva ? capa.height : -capa.height;
      // Rounded up so that a partial cell covers the remainder: 600 pixels in cells of 256 need
      // (600 + 255) / 256 = 3.
      salida.across = (capa.width + f.cell_width - 1) / f.cell_width;
      salida.down = (capa.height + f.cell_height - 1) / f.cell_height;
      for (int32_t r = 0; r < salida.down; ++r) {
        for (int32_t c = 0; c < salida.across; ++c) {
          TRmapImagen celda = Recorta(capa, c * f.cell_width, r * f.cell_height, f.cell_width, f.cell_height);
          // Rows bottom first read upwards; the version-4 elevation quirk keeps them top first.
          if (o.bottom_up) {
            // Rows are reversed inside each cell only; the cells themselves keep their order from
            // the top.
            TRmapImagen volteada = celda;
            for (int32_t y = 0; y < celda.height; ++y)
              std::memcpy(volteada.Fila(y), celda.Fila(celda.height - 1 - y), static_cast<size_t>(TRmapImagen::RowBytes(celda.width, celda.bpp)));
            celda = std::move(volteada);
          }
          // Swapping happens on the cut cell, not on capa, because Reduce_Half must average the
          // true heights: 0x0102 is stored as 0x0201 here only.
          if (o.muestras_intercambiadas && celda.elevacion && celda.bpp == 16) {
            for (int32_t y = 0; y < celda.height; ++y)
              for (int32_t x = 0; x < celda.width; ++x) {
                uint32_t const v = celda.Get(x, y);
                celda.Set(x, y, (v & 0xFF) << 8 | (v >> 8 & 0xFF));
              }
          }
          TRmapCelda registro;
          // Encoding 8 records its code alone, without size or data.
          if (o.codificacion == 8) {
            registro.codificacion = 8;
          } else if (o.codificacion == 7) {
            registro.codificacion = 7;
            if (!o.jpeg || !o.jpeg(celda, registro.datos, error)) {
              // The encoder's own message is kept if it left one.
              if (error.empty()) error = "no JPEG encoder";
              return false;
            }
          } else if (!Encode_Rmap_Cell(celda, o.codificacion, positiva, o.zlib_nivel, registro, error)) {
            return false;
          }
          salida.celdas.push_back(std::move(registro));
        }
      }
    }
    f.capas.push_back(std::move(salida));
    // A positive niveles fixes the number of layers; otherwise they end once both sides are within
    // kLadoMinimo. The 1 x 1 test below stops either way, since halving 1 gives 1 and further
    // layers would just repeat it.
    bool fin = o.niveles > 0 ? i + 1 >= o.niveles : (capa.width <= kLadoMinimo && capa.height <= kLadoMinimo);
    if (fin || (capa.width == 1 && capa.height == 1)) break;
    capa = Reduce_Half(capa);
  }
  return true;
}

// ---- The file ----

bool Write_Rmap(TRmapFichero const& f, std::vector<uint8_t>& s, std::string& error) {
  // Starting empty makes s.size() the offset from the start of the file, which the position tables
  // depend on. On failure s keeps whatever was written so far.
  s.clear();
  for (char c : std::string_view(kFirma, 19)) s.push_back(static_cast<uint8_t>(c));
  Pon_LE<int32_t>(s, f.version);
  if (f.version >= 6) Pon_LE<int32_t>(s, f.reservado6);
  if (f.version >= 7) Pon_LE<int32_t>(s, 0);
  Pon_LE<int32_t>(s, f.width);
  Pon_LE<int32_t>(s, f.height);
  Pon_LE<int32_t>(s, f.bpp);
  Pon_LE<int32_t>(s, f.reservado);
  Pon_LE<int32_t>(s, f.cell_width);
  Pon_LE<int32_t>(s, f.cell_height);
  // The slot for the extra block's position. It stays 0 unless con_extra is set, in which case the
  // block goes after all the layers.
  size_t const pos_extra = s.size();
  Pon_LE<int64_t>(s, 0);
  if (f.paleta.size() > 256) {
    error = "a palette holds at most 256 entries";
    return false;
  }
  Pon_LE<int32_t>(s, static_cast<int32_t>(f.paleta.size()));
  for (uint32_t c : f.paleta) {
    s.push_back(static_cast<uint8_t>(c & 0xFF));
    s.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    s.push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
    s.push_back(0);
  }
  Pon_LE<int32_t>(s, static_cast<int32_t>(f.capas.size()));
  size_t const tabla = s.size();
  for (size_t i = 0; i < f.capas.size(); ++i) Pon_LE<int64_t>(s, 0);
  for (size_t i = 0; i < f.capas.size(); ++i) {
    TRmapCapa const& capa = f.capas[i];
    // Its slot in the table keeps 0, which marks the layer as absent.
    if (!capa.presente) continue;
    // The cell table carries no length of its own; across and down are all that is written about
    // it, so the count has to match them.
    if (capa.celdas.size() != static_cast<size_t>(capa.across) * static_cast<size_t>(capa.down)) {
      error = "layer " + std::to_string(i) + " does not hold across x down cells";
      return false;
    }
    Cambia64(s, tabla + 8 * i, static_cast<int64_t>(s.size()));
    Pon_LE<int32_t>(s, capa.width);
    Pon_LE<int32_t>(s, capa.height);
    Pon_LE<int32_t>(s, capa.across);
    Pon_LE<int32_t>(s, capa.down);
    size_t const celdas = s.size();
    for (size_t k = 0; k < capa.celdas.size(); ++k) Pon_LE<int64_t>(s, 0);
    for (size_t k = 0; k < capa.celdas.size(); ++k) {
      TRmapCelda const& c = capa.celdas[k];
      Cambia64(s, celdas + 8 * k, static_cast<int64_t>(s.size()));
      Pon_LE<int32_t>(s, c.codificacion);
      // A tam_declarado of 0 or more goes into the size field in place of the real size; the bytes
      // that follow are the same either way.
      int64_t tam = c.tam_declarado >= 0 ? c.tam_declarado : static_cast<int64_t>(c.datos.size());
      if (c.codificacion == 2 || c.codificacion == 9) {
        Pon_LE<int32_t>(s, c.w);
        Pon_LE<int32_t>(s, c.h);
        Pon_LE<int32_t>(s, static_cast<int32_t>(tam));
      } else if (c.codificacion == 7) {
        Pon_LE<int32_t>(s, static_cast<int32_t>(tam));
      } else {
        // Other encodings, such as 8, end after their code, and any datos they hold are not
        // written.
        continue;
      }
      s.insert(s.end(), c.datos.begin(), c.datos.end());
    }
  }
  if (f.con_extra) {
    Cambia64(s, pos_extra, static_cast<int64_t>(s.size()));
    Pon_LE<int32_t>(s, f.tipo_extra);
    Pon_LE<int32_t>(s, static_cast<int32_t>(f.extra.size()));
    s.insert(s.end(), f.extra.begin(), f.extra.end());
  }
  return true;
}

bool Write_Rmap_File(TRmapFichero const& f, std::string const& ruta, std::string& error) {
  std::vector<uint8_t> s;
  // The bytes are built before the file is opened, so a refused structure does not truncate an
  // existing one.
  if (!Write_Rmap(f, s, error)) return false;
  std::ofstream salida(ruta, std::ios::binary | std::ios::trunc);
  salida.write(reinterpret_cast<char const*>(s.data()), static_cast<std::streamsize>(s.size()));
  if (!salida) {
    error = ruta + ": cannot write";
    return false;
  }
  return true;
}

// ---- SRTM tiles ----

namespace {

bool Lee_Miembro_Hgt(std::string const& ruta, std::vector<uint8_t>& datos, std::string& error) {
  unzFile zip = unzOpen64(ruta.c_str());
  if (zip == nullptr) {
    error = ruta + ": not a zip file";
    return false;
  }
  bool ok = false;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK && !ok; r = unzGoToNextFile(zip)) {
    char nombre[512];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string n = nombre;
    if (n.size() < 4 || strcasecmp(n.c_str() + n.size() - 4, ".hgt") != 0) continue;
    if (info.uncompressed_size > (uint64_t{1} << 30) || unzOpenCurrentFile(zip) != UNZ_OK) break;
    datos.resize(static_cast<size_t>(info.uncompressed_size));
    int leidos = datos.empty() ? 0 : unzReadCurrentFile(zip, datos.data(), static_cast<unsigned>(datos.size()));
    // Closing a member that was read to its end also verifies its CRC, so the result of the close
    // matters as much as the byte count.
    ok = leidos == static_cast<int>(datos.size()) && unzCloseCurrentFile(zip) == UNZ_OK;
    if (!ok) error = ruta + ": the member " + n + " is damaged";
  }
  unzClose(zip);
  if (!ok && error.empty()) error = ruta + ": holds no .hgt member";
  return ok;
}

}  // namespace

bool Read_Hgt(std::string const& ruta, TRmapImagen& imagen, std::string& error) {
  std::vector<uint8_t> datos;
  if (ruta.size() > 4 && strcasecmp(ruta.c_str() + ruta.size() - 4, ".zip") == 0) {
    if (!Lee_Miembro_Hgt(ruta, datos, error)) return false;
  } else {
    std::ifstream entrada(ruta, std::ios::binary);
    if (!entrada) {
      error = ruta + ": cannot be opened";
      return false;
    }
    datos.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
  }
  // The side is derived from the size alone: 2884802 bytes are 1442401 samples, or 1201 a side.
  // Multiplying back catches sizes that are odd or not square, such as 2884803, and an empty file
  // gives side 0.
  auto lado = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(datos.size() / 2))));
  if (lado < 1 || static_cast<size_t>(lado) * lado * 2 != datos.size()) {
    error = ruta + ": not a square tile of 16-bit samples";
    return false;
  }
  imagen = TRmapImagen::Vacia(lado, lado, 16, true, {});
  for (int32_t y = 0; y < lado; ++y)
    for (int32_t x = 0; x < lado; ++x) {
      // The samples come high byte first, so 0x01 0x2C is 300.
      size_t i = (static_cast<size_t>(y) * lado + x) * 2;
      imagen.Set(x, y, uint32_t{datos[i]} << 8 | datos[i + 1]);
    }
  return true;
}

bool Hgt_Header_Text(std::string const& ruta, int32_t lado, bool intercambiadas, std::string& texto,
                     std::string& error) {
  std::string nombre = ruta.substr(ruta.find_last_of("/\\") == std::string::npos ? 0 : ruta.find_last_of("/\\") + 1);
  char ns = 0, ew = 0;
  int lat = 0, lon = 0, usados = 0;
  // %n must report 7 characters, which rejects short forms such as N4E001; whatever follows the
  // seventh, such as an extension, is ignored. A side of 1 is refused because the spacing below
  // divides by lado - 1.
  if (std::sscanf(nombre.c_str(), "%c%2d%c%3d%n", &ns, &lat, &ew, &lon, &usados) != 4 || usados != 7 ||
      (ns != 'N' && ns != 'S' && ns != 'n' && ns != 's') || (ew != 'E' && ew != 'W' && ew != 'e' && ew != 'w') ||
      lado < 2) {
    error = ruta + ": the tile's name (such as N42E001) gives no position";
    return false;
  }
  if (ns == 'S' || ns == 's') lat = -lat;
  if (ew == 'W' || ew == 'w') lon = -lon;
  // The first and last samples lie on the tile's opposite edges, so 1201 samples span a degree in
  // 1200 steps.
  double const paso = 1.0 / (lado - 1);
  char linea[512];
  // The name gives the lower left corner but the header wants the upper left, hence lat + 1:
  // N42E001 yields ULXMAP 1 and ULYMAP 43.
  std::snprintf(linea, sizeof linea,
                "BYTEORDER %c\nNROWS %d\nNCOLS %d\nNBITS 16\nULXMAP %.15g\nULYMAP %.15g\nXDIM %.15g\nYDIM %.15g\n"
                "NODATA -32768\n",
                intercambiadas ? 'M' : 'I', lado, lado, static_cast<double>(lon), lat + 1.0, paso, paso);
  texto = linea;
  return true;
}

namespace {

bool Lee_Fichero(std::string const& ruta, std::string& datos) {
  std::ifstream entrada(ruta, std::ios::binary);
  if (!entrada) return false;
  datos.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

bool Read_Bil(std::string const& ruta, TRmapImagen& imagen, std::string& cabecera, bool& big_endian,
              std::string& error) {
  // The last four characters are cut off as the extension, so the path must end in a dot and three
  // letters.
  std::string const base = ruta.substr(0, ruta.size() - 4);
  if (!Lee_Fichero(base + ".hdr", cabecera) && !Lee_Fichero(base + ".HDR", cabecera)) {
    error = base + ".hdr: cannot be opened";
    return false;
  }
  std::string datos;
  if (!Lee_Fichero(ruta, datos)) {
    error = ruta + ": cannot be opened";
    return false;
  }
  // These values stand for keys the header omits; rows and columns have no usable default and must
  // be given.
  int64_t filas = 0, columnas = 0, bits = 16, bandas = 1, salto = 0, fila_bytes = -1;
  big_endian = false;
  size_t inicio = 0;
  while (inicio < cabecera.size()) {
    size_t fin = cabecera.find('\n', inicio);
    if (fin == std::string::npos) fin = cabecera.size();
    char clave[64] = {0}, valor[64] = {0};
    // Lines without two words are skipped, and %s stops at a carriage return, so both styles of
    // line ending work. A value that is not a number reads as 0.
    if (std::sscanf(cabecera.substr(inicio, fin - inicio).c_str(), "%63s %63s", clave, valor) == 2) {
      std::string k(clave);
      for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      int64_t const n = std::strtoll(valor, nullptr, 10);
      if (k == "NROWS") filas = n;
      else if (k == "NCOLS") columnas = n;
      else if (k == "NBITS") bits = n;
      else if (k == "NBANDS") bandas = n;
      else if (k == "SKIPBYTES") salto = n;
      else if (k == "TOTALROWBYTES") fila_bytes = n;
      else if (k == "BYTEORDER") big_endian = valor[0] == 'M' || valor[0] == 'm';
    }
    inicio = fin + 1;
  }
  if (filas < 1 || columnas < 1 || filas > 65535 || columnas > 65535 || bits != 16 || bandas != 1 || salto < 0) {
    error = ruta + ": only single-band 16-bit grids are written";
    return false;
  }
  if (fila_bytes < 0) fila_bytes = columnas * 2;
  // The last row needs only its samples, not its padding: 2 rows of 3 columns with TOTALROWBYTES 8
  // need 8 + 6 = 14 bytes.
  if (fila_bytes < columnas * 2 || salto + (filas - 1) * fila_bytes + columnas * 2 > static_cast<int64_t>(datos.size())) {
    error = ruta + ": the file is shorter than its header says";
    return false;
  }
  imagen = TRmapImagen::Vacia(static_cast<int32_t>(columnas), static_cast<int32_t>(filas), 16, true, {});
  for (int64_t y = 0; y < filas; ++y)
    for (int64_t x = 0; x < columnas; ++x) {
      // Read as unsigned bytes, since a plain char of 0x80 or more could extend its sign into the
      // result.
      auto const* p = reinterpret_cast<uint8_t const*>(datos.data() + salto + y * fila_bytes + 2 * x);
      uint32_t const v = big_endian ? (uint32_t{p[0]} << 8 | p[1]) : (uint32_t{p[1]} << 8 | p[0]);
      imagen.Set(static_cast<int32_t>(x), static_cast<int32_t>(y), v);
    }
  return true;
}

// Copies the header with every line that starts with BYTEORDER, in any case and after blanks,
// replaced by one naming orden. Each line comes out ending in a newline, even if the last one had
// none.
std::string Set_Byte_Order(std::string const& cabecera, char orden) {
  std::string salida;
  bool puesto = false;
  size_t inicio = 0;
  while (inicio < cabecera.size()) {
    size_t fin = cabecera.find('\n', inicio);
    if (fin == std::string::npos) fin = cabecera.size();
    std::string linea = cabecera.substr(inicio, fin - inicio);
    size_t i = linea.find_first_not_of(" \t");
    if (i != std::string::npos && strncasecmp(linea.c_str() + i, "BYTEORDER", 9) == 0) {
      linea = "BYTEORDER      ";
      linea += orden;
      puesto = true;
    }
    salida += linea;
    salida += '\n';
    inicio = fin + 1;
  }
  // With no such line to replace, one is added at the front; an empty header thus becomes that
  // single line.
  if (!puesto) salida = std::string("BYTEORDER ") + orden + "\n" + salida;
  return salida;
}
