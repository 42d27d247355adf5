#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// The two sides of a drawing benchmark on the same RGB 565 target: our rasterizer over its own buffer,
// and a cairo image surface with its context.

// Our w x h buffer, every pixel `fondo`, and the rasterizer drawing into it.
struct Lienzo565 {
  Lienzo565(int w, int h, uint16_t fondo) : px(static_cast<size_t>(w) * h, fondo) { r.SetBuffer(w, h, 565, px.data()); }
  std::vector<uint16_t> px;
  TRasterizerZKV16s r;
};

// cairo's w x h surface and context, destroyed with the object.
struct Cairo565 {
  Cairo565(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, w, h)), cr(cairo_create(s)) {}
  ~Cairo565() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  Cairo565(Cairo565 const&) = delete;
  Cairo565& operator=(Cairo565 const&) = delete;

  // The end of a frame: cairo may hold drawing back until the surface is flushed.
  void Termina() {
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
  }

  cairo_surface_t* s;
  cairo_t* cr;
};
