#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gl3d/vector2d.h"

namespace quorv_test {

// Runs a peer program of the coordinate tests (PROJ's cct and cs2cs, GeographicLib's tools, Debian's
// python3 with numpy or ephem) with `input` on its standard input and gives back its standard output.
// A peer that is missing or fails is a test failure naming `paquete`, the Debian package to install:
// a cross-check never passes by not running.
testing::AssertionResult RunPeer(std::string const& programa, std::string const& argumentos,
                                 std::string const& entrada, std::string& salida, char const* paquete);

// As RunPeer with a Python program (given as text) run by Debian's /usr/bin/python3.
testing::AssertionResult RunPython(std::string const& programa_py, std::string const& entrada,
                                   std::string& salida, char const* paquete);

// PROJ's cct on a pipeline: (longitude, latitude) in degrees at height 0 in, (x, y) out, with six
// decimals. A missing cct fails naming proj-bin.
testing::AssertionResult Cct(char const* proj, std::vector<vector2D> const& lonlat, std::vector<vector2D>& xy);

}  // namespace quorv_test
