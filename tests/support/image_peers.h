#pragma once

// Decodes of image files by the peers (libpng, djpeg's PNM output) in the layout of our image
// plug-ins, and their comparison. Programs that include it link libpng.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quorv_test {

struct Imagen {
  int ancho = 0, alto = 0, bytes = 3;
  std::vector<uint8_t> pixeles;  // top row first, no padding
};

// libpng's own decode of a file, in the plug-in's layout.
inline Imagen Png_Peer(std::string const& path) {
  Imagen img;
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_file(&p, path.c_str()), 0) << path;
  bool const alfa = (p.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  p.format = alfa ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  img.ancho = int(p.width);
  img.alto = int(p.height);
  img.bytes = alfa ? 4 : 3;
  img.pixeles.resize(PNG_IMAGE_SIZE(p));
  EXPECT_NE(png_image_finish_read(&p, nullptr, img.pixeles.data(), 0, nullptr), 0) << p.message;
  return img;
}

// djpeg's PPM or PGM output, as blue-green-red rows.
inline Imagen Pnm_Bgr(std::string const& bytes) {
  Imagen img;
  char tipo[3] = {};
  int maximo = 0, leidos = 0;
  if (std::sscanf(bytes.c_str(), "%2s %d %d %d%n", tipo, &img.ancho, &img.alto, &maximo, &leidos) != 4) return img;
  bool const gris = std::string(tipo) == "P5";
  size_t p = size_t(leidos) + 1;
  size_t const n = size_t(img.ancho) * img.alto;
  img.pixeles.resize(n * 3);
  for (size_t i = 0; i < n && p + (gris ? 1 : 3) <= bytes.size() + 0; ++i) {
    uint8_t r, g, b;
    if (gris) {
      r = g = b = uint8_t(bytes[p++]);
    } else {
      r = uint8_t(bytes[p]);
      g = uint8_t(bytes[p + 1]);
      b = uint8_t(bytes[p + 2]);
      p += 3;
    }
    img.pixeles[i * 3] = b;
    img.pixeles[i * 3 + 1] = g;
    img.pixeles[i * 3 + 2] = r;
  }
  return img;
}

inline void Iguales(Imagen const& a, Imagen const& b, std::string const& que) {
  ASSERT_EQ(a.ancho, b.ancho) << que;
  ASSERT_EQ(a.alto, b.alto) << que;
  ASSERT_EQ(a.bytes, b.bytes) << que;
  ASSERT_EQ(a.pixeles.size(), b.pixeles.size()) << que;
  EXPECT_TRUE(a.pixeles == b.pixeles) << que;
}

}  // namespace quorv_test
