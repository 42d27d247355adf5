// Writes an own raster map file from a picture, an SRTM elevation tile or a 16-bit ".bil" grid.
//
//   make_rmap <input.bmp | input.hgt | input.hgt.zip | input.bil> <output.rmap|.rtmap|.rmapf|.qdem> [options]
//
//   --version N      file version, 4 to 10 (default 10)
//   --encoding E     2 zlib (default), 7 JPEG, 8 empty cells, 9 DEM9 (elevation only)
//   --bpp N          pixel depth of a picture: 1, 2, 4, 8 (with a palette), 16 (5-6-5), 24 or 32
//                    (default: the picture's own)
//   --cell WxH       cell size (default: one cell per layer below 1100 pixels both ways, else 256 x 256)
//   --levels N       layers to write (default: halving until both sides are at most 64 pixels)
//   --absent I[,J]   layer slots written as absent
//   --bottom-up      positive height: each cell's rows bottom first
//   --extra TEXT     the extra data text, given in UTF-8; stored in UTF-8 from version 10, in the
//                    Windows-1252 code page before
//   --extra-file F   the extra data text read from a file (an ".imp" map text), as --extra
//   --reserved N     the reserved word of versions 6 and later
//   --quality Q      JPEG quality of encoding 7 (default 90)
//   --swap-bytes     elevation: samples stored with their bytes exchanged, the header saying BYTEORDER M
//   --projection P   elevation: the projection name of the projection text (default GEOGRAPHIC)
//   --zone N         elevation: a "Zone" line in the projection text
//   --datum NAME     elevation: the datum of the projection text (default WGS 84)
//
// A picture is any BMP our reader reads (ImageMagick converts anything else to one). A palette picture
// written at a depth that holds all its indices keeps its palette and indices; otherwise the palette
// is the picture's colours when they fit, else a grey ramp (up to 4 bits) or 3-3-2 colours (8 bits),
// each pixel taking the nearest entry. Elevation tiles are big-endian signed 16-bit samples, row 0
// north, -32768 no data; a ".zip" is read for its ".hgt" member. A ".bil" grid is read with the ".hdr"
// beside it (GDAL's EHdr pair). ".qdem" outputs hold elevation; unless --extra is given, their extra
// text is the grid's header text (made for a tile from its name, such as N42E001, and left out when
// the name gives no position; the ".hdr" as written for a grid),
// "|" and the projection text. The samples are stored as the header's BYTEORDER says: true values
// under I, byte-swapped under M.

#include <iconv.h>
#include <stdio.h>
#include <jpeglib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"
#include "tools/writer/rmap_writer.h"

namespace {

int Uso(char const* programa) {
  std::cerr << "usage: " << programa
            << " <input.bmp|input.hgt|input.hgt.zip> <output> [--version N] [--encoding 2|7|8|9] [--bpp N]"
               " [--cell WxH] [--levels N] [--absent I,J] [--bottom-up] [--extra TEXT] [--extra-file F] [--reserved N]"
               " [--quality Q] [--swap-bytes] [--projection P] [--zone N] [--datum NAME]\n";
  return 2;
}

bool Termina_En(std::string const& s, char const* fin) {
  size_t n = std::strlen(fin);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, fin) == 0;
}

uint32_t Rgb(TColorIG c) { return static_cast<uint32_t>(c.Red()) << 16 | static_cast<uint32_t>(c.Green()) << 8 | static_cast<uint32_t>(c.Blue()); }

std::vector<uint32_t> Paleta_Fija(int bpp) {
  std::vector<uint32_t> p;
  int n = 1 << bpp;
  for (int i = 0; i < n; ++i) {
    if (bpp < 8) {
      uint32_t g = static_cast<uint32_t>(i * 255 / (n - 1));
      p.push_back(g << 16 | g << 8 | g);
    } else {
      uint32_t r = static_cast<uint32_t>((i >> 5) * 255 / 7), g = static_cast<uint32_t>(((i >> 2) & 7) * 255 / 7),
               b = static_cast<uint32_t>((i & 3) * 255 / 3);
      p.push_back(r << 16 | g << 8 | b);
    }
  }
  return p;
}

uint32_t Cercano(std::vector<uint32_t> const& paleta, uint32_t c) {
  uint32_t mejor = 0;
  int64_t d_min = INT64_MAX;
  for (size_t i = 0; i < paleta.size(); ++i) {
    int64_t d = 0;
    for (int k = 0; k < 3; ++k) {
      int64_t a = (paleta[i] >> (8 * k)) & 0xFF, b = (c >> (8 * k)) & 0xFF;
      d += (a - b) * (a - b);
    }
    if (d < d_min) d_min = d, mejor = static_cast<uint32_t>(i);
  }
  return mejor;
}

// The picture at the depth asked for, top row first.
bool Desde_Bmp(std::string const& ruta, int bpp, TRmapImagen& imagen, std::string& error) {
  TDibIG dib;
  DString texto;
  if (!dib.ReadFile_BMP(plat::InternalName(ruta.c_str()).c_str(), texto)) {
    error = texto.c_str();
    return false;
  }
  int const origen = dib.Bits_Per_Pixel();
  if (bpp == 0) bpp = origen == 2 ? 4 : origen;
  int const w = dib.Width();
  int const h = dib.AHeight();
  // Memory row 0 of the image read is its top row.
  bool const arriba_primero = dib.Height() < 0;
  auto fila_origen = [&](int y) { return arriba_primero ? y : h - 1 - y; };
  imagen = TRmapImagen::Vacia(w, h, bpp, false, {});
  bool const crudo = origen == bpp && (bpp != 16 || dib.GetPixelFormat() == 565);
  if (crudo) {
    int64_t n = TRmapImagen::RowBytes(w, bpp);
    for (int y = 0; y < h; ++y) std::memcpy(imagen.Fila(y), dib.GetBits() + static_cast<int64_t>(dib.LineSizeBytes()) * fila_origen(y), static_cast<size_t>(n));
    if (bpp <= 8) {
      int num = 0;
      uint32_t* p = dib.GetPalete(num);
      imagen.paleta.assign(p, p + num);
      delete[] p;
    }
    return true;
  }
  if (bpp > 8) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = Rgb(dib.GetPixel(x, fila_origen(y)));
        uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (bpp == 16) imagen.Set(x, y, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        else imagen.Set(x, y, b | g << 8 | r << 16);
      }
    return true;
  }
  uint32_t const entradas = 1u << bpp;
  if (origen <= 8) {
    // Indices that all fit the new depth keep their palette entries.
    bool caben = true;
    for (int y = 0; y < h && caben; ++y)
      for (int x = 0; x < w && caben; ++x) caben = dib.GetPixelIndex(x, fila_origen(y)) < entradas;
    if (caben) {
      int num = 0;
      uint32_t* p = dib.GetPalete(num);
      imagen.paleta.assign(p, p + std::min<int>(num, static_cast<int>(entradas)));
      delete[] p;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) imagen.Set(x, y, dib.GetPixelIndex(x, fila_origen(y)));
      return true;
    }
  }
  std::map<uint32_t, uint32_t> colores;
  for (int y = 0; y < h && colores.size() <= entradas; ++y)
    for (int x = 0; x < w && colores.size() <= entradas; ++x) colores.emplace(Rgb(dib.GetPixel(x, fila_origen(y))), 0);
  if (colores.size() <= entradas) {
    for (auto& [c, i] : colores) {
      i = static_cast<uint32_t>(imagen.paleta.size());
      imagen.paleta.push_back(c);
    }
  } else {
    imagen.paleta = Paleta_Fija(bpp);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = Rgb(dib.GetPixel(x, fila_origen(y)));
      auto it = colores.find(c);
      imagen.Set(x, y, colores.size() <= entradas && it != colores.end() ? it->second : Cercano(imagen.paleta, c));
    }
  return true;
}

// A cell as a baseline JPEG file through libjpeg.
bool Jpeg(TRmapImagen const& celda, int calidad, std::vector<uint8_t>& salida, std::string& error) {
  std::vector<uint8_t> rgb(static_cast<size_t>(celda.width) * 3);
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* memoria = nullptr;
  unsigned long tam = 0;
  jpeg_mem_dest(&c, &memoria, &tam);
  c.image_width = static_cast<JDIMENSION>(celda.width);
  c.image_height = static_cast<JDIMENSION>(celda.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, calidad, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int32_t y = 0; y < celda.height; ++y) {
    for (int32_t x = 0; x < celda.width; ++x) {
      uint32_t v = celda.Get(x, y);
      uint32_t r, g, b;
      if (celda.bpp <= 8) {
        uint32_t p = v < celda.paleta.size() ? celda.paleta[v] : 0;
        r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      } else if (celda.bpp == 16) {
        r = (v >> 11 & 0x1F) * 255 / 31, g = (v >> 5 & 0x3F) * 255 / 63, b = (v & 0x1F) * 255 / 31;
      } else {
        b = v & 0xFF, g = v >> 8 & 0xFF, r = v >> 16 & 0xFF;
      }
      rgb[3 * x] = static_cast<uint8_t>(r);
      rgb[3 * x + 1] = static_cast<uint8_t>(g);
      rgb[3 * x + 2] = static_cast<uint8_t>(b);
    }
    JSAMPROW fila = rgb.data();
    jpeg_write_scanlines(&c, &fila, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  if (memoria == nullptr || tam == 0) {
    error = "libjpeg wrote nothing";
    std::free(memoria);
    return false;
  }
  salida.assign(memoria, memoria + tam);
  std::free(memoria);
  return true;
}

bool A_1252(std::string const& utf8, std::string& salida, std::string& error) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "iconv has no Windows-1252";
    return false;
  }
  std::string entrada = utf8;
  salida.assign(entrada.size() + 1, '\0');
  char* in = entrada.data();
  size_t n_in = entrada.size();
  char* out = salida.data();
  size_t n_out = salida.size();
  bool ok = iconv(cd, &in, &n_in, &out, &n_out) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) {
    error = "the extra text has characters outside Windows-1252; versions before 10 store that code page";
    return false;
  }
  salida.resize(salida.size() - n_out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Uso(argv[0]);
  std::string const entrada = argv[1];
  std::string const salida = argv[2];
  TRmapOpciones o;
  int bpp = 0;
  int calidad = 90;
  std::string extra;
  bool intercambia = false;
  std::string proyeccion = "GEOGRAPHIC";
  std::string datum = "WGS 84";
  int zona = 0;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    bool valor = i + 1 < argc;
    if (a == "--version" && valor) o.version = std::atoi(argv[++i]);
    else if (a == "--encoding" && valor) o.codificacion = std::atoi(argv[++i]);
    else if (a == "--bpp" && valor) bpp = std::atoi(argv[++i]);
    else if (a == "--cell" && valor && std::sscanf(argv[++i], "%dx%d", &o.cell_width, &o.cell_height) == 2) continue;
    else if (a == "--levels" && valor) o.niveles = std::atoi(argv[++i]);
    else if (a == "--absent" && valor) {
      std::stringstream lista(argv[++i]);
      for (std::string n; std::getline(lista, n, ',');) o.ausentes.push_back(std::atoi(n.c_str()));
    } else if (a == "--bottom-up") o.bottom_up = true;
    else if (a == "--extra" && valor) o.con_extra = true, extra = argv[++i];
    else if (a == "--extra-file" && valor) {
      std::ifstream texto(argv[++i], std::ios::binary);
      if (!texto) {
        std::cerr << "cannot read the extra data file " << argv[i] << "\n";
        return 1;
      }
      std::stringstream contenido;
      contenido << texto.rdbuf();
      o.con_extra = true;
      extra = contenido.str();
    }
    else if (a == "--reserved" && valor) o.reservado6 = std::atoi(argv[++i]);
    else if (a == "--quality" && valor) calidad = std::atoi(argv[++i]);
    else if (a == "--swap-bytes") intercambia = true;
    else if (a == "--projection" && valor) proyeccion = argv[++i];
    else if (a == "--zone" && valor) zona = std::atoi(argv[++i]);
    else if (a == "--datum" && valor) datum = argv[++i];
    else return Uso(argv[0]);
  }
  if (o.version < 4 || o.version > 10 || (bpp != 0 && bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 &&
                                          bpp != 24 && bpp != 32) ||
      (o.codificacion != 2 && o.codificacion != 7 && o.codificacion != 8 && o.codificacion != 9) ||
      o.cell_width < 0 || o.cell_height < 0 || o.niveles < 0 || calidad < 1 || calidad > 100)
    return Uso(argv[0]);
  o.qdem = Termina_En(salida, ".qdem");
  std::string error;
  TRmapImagen imagen;
  bool const es_bil = Termina_En(entrada, ".bil");
  bool const es_hgt = Termina_En(entrada, ".hgt") || Termina_En(entrada, ".hgt.zip");
  if (o.qdem != (es_hgt || es_bil)) {
    std::cerr << "a .qdem file is made from an SRTM tile or a .bil grid, a map picture from a BMP\n";
    return 2;
  }
  if (o.qdem && o.codificacion == 7) {
    std::cerr << "elevation cells are not stored as JPEG\n";
    return 2;
  }
  if (o.codificacion == 9 && !o.qdem) {
    std::cerr << "encoding 9 holds elevation only\n";
    return 2;
  }
  std::string cabecera;
  bool big_endian = false;
  bool const leido = es_bil ? Read_Bil(entrada, imagen, cabecera, big_endian, error)
                     : es_hgt ? Read_Hgt(entrada, imagen, error)
                              : Desde_Bmp(entrada, bpp, imagen, error);
  if (!leido) {
    std::cerr << entrada << ": " << error << "\n";
    return 1;
  }
  if (o.qdem) {
    // A tile whose name gives no position is still an elevation raster, without the grid's text.
    bool con_cabecera = true;
    if (es_hgt && !Hgt_Header_Text(entrada, imagen.width, intercambia, cabecera, error)) {
      std::cerr << error << "; written without the grid header\n";
      con_cabecera = false;
    }
    // The samples follow the header's byte order.
    if (es_bil && intercambia) cabecera = Set_Byte_Order(cabecera, 'M');
    o.muestras_intercambiadas = intercambia || (es_bil && big_endian);
    if (!o.con_extra && con_cabecera) {
      o.con_extra = true;
      extra = cabecera + "|Projection " + proyeccion + "\n";
      if (zona != 0) extra += "Zone " + std::to_string(zona) + "\n";
      extra += "Datum " + datum + "\n";
    }
  }
  if (o.con_extra) {
    if (o.version >= 10) o.extra = extra;
    else if (!A_1252(extra, o.extra, error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  o.jpeg = [calidad](TRmapImagen const& celda, std::vector<uint8_t>& jpeg, std::string& e) {
    return Jpeg(celda, calidad, jpeg, e);
  };
  TRmapFichero fichero;
  if (!Build_Rmap(imagen, o, fichero, error) || !Write_Rmap_File(fichero, salida, error)) {
    std::cerr << salida << ": " << error << "\n";
    return 1;
  }
  return 0;
}
