#!/bin/sh
# Makes the two calibrated hill-shade maps of Andorra from the SRTM tile N42E001 copied into the
# project, and their small cut-outs for the tests:
#
#   tools/make_andorra_maps.sh <make_rmap> <N42E001.hgt.zip> <data folder> <fixtures folder>
#
# gdaldem (package gdal-bin) shades the relief; make_rmap writes each picture as an RMAP whose extra
# text is the map text of its corners. The tile's grid is pixel-is-area in GDAL's reading: sample
# (0, 0) covers 1 - 1/2400 .. 1 + 1/2400 degrees east and 43 + 1/2400 .. 43 - 1/2400 north.
#
#   Andorra_relieve.rmap        the whole tile resampled to 400 x 400 pixels (9 arc-seconds)
#   Andorra_relieve_detalle.rmap  columns 480-959 and rows 400-699 at the tile's 3 arc-seconds
#   andorra_relieve_corte.rmap, andorra_relieve_detalle_corte.rmap: 96 x 64 and 120 x 80 cut-outs of
#   the same pictures around Andorra la Vella, for the tests
set -eu
make_rmap=$1
zip=$2
datos=$3
fixtures=$4
for programa in gdaldem gdal_translate unzip; do
  command -v "$programa" >/dev/null 2>&1 || { echo "$programa is missing (scripts/install-deps installs it)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unzip -q -o "$zip" N42E001.hgt -d "$tmp"

# The map text of a picture of w x h pixels whose top-left corner is (lon0, lat0) with pixels of
# `paso` degrees.
texto() {
  w=$1 h=$2 lon0=$3 lat0=$4 paso=$5
  awk -v w="$w" -v h="$h" -v lon0="$lon0" -v lat0="$lat0" -v p="$paso" 'BEGIN {
    lon1 = lon0 + w * p; lat1 = lat0 - h * p
    printf "QuorvGPS MAP File\r\n<Header>\r\nProjection=1\r\nCoordinates=1\r\nDatum=WGS 84\r\n</Header>\r\n"
    printf "<Map>\r\nBitmapWidth=%d\r\nBitmapHeight=%d\r\n</Map>\r\n<Calibration>\r\n", w, h
    printf "P0=0,0,A,%.9f,%.9f\r\nP1=%d,0,A,%.9f,%.9f\r\n", lon0, lat0, w, lon1, lat0
    printf "P2=%d,%d,A,%.9f,%.9f\r\nP3=0,%d,A,%.9f,%.9f\r\n</Calibration>\r\n", w, h, lon1, lat1, h, lon0, lat1
  }'
}

# One map: the shaded window (x, y, w, h of the tile) resampled to (ow, oh) pixels.
mapa() {
  salida=$1 x=$2 y=$3 w=$4 h=$5 ow=$6 oh=$7
  gdal_translate -q -srcwin "$x" "$y" "$w" "$h" -outsize "$ow" "$oh" -r average "$tmp/N42E001.hgt" "$tmp/ventana.tif"
  gdaldem hillshade -q -s 111120 -compute_edges -of BMP "$tmp/ventana.tif" "$tmp/sombra.bmp"
  awk -v x="$x" -v y="$y" -v w="$w" -v ow="$ow" 'BEGIN {
    p = 1 / 1200; printf "%d %d %.12f %.12f %.12f\n", 0, 0, 1 - p / 2 + x * p, 43 + p / 2 - y * p, w * p / ow }' > "$tmp/geo"
  read -r _ _ lon0 lat0 paso < "$tmp/geo"
  texto "$ow" "$oh" "$lon0" "$lat0" "$paso" > "$tmp/mapa.imp"
  "$make_rmap" "$tmp/sombra.bmp" "$salida" --extra-file "$tmp/mapa.imp"
  rm -f "$tmp/ventana.tif" "$tmp/sombra.bmp" "$tmp/sombra.bmp.aux.xml"
}

mkdir -p "$datos" "$fixtures"
mapa "$datos/Andorra_relieve.rmap" 0 0 1201 1201 400 400
mapa "$datos/Andorra_relieve_detalle.rmap" 480 400 480 300 480 300
# The cut-outs: the same pixel sizes over a smaller window, the detailed one inside the coarse one.
mapa "$fixtures/andorra_relieve_corte.rmap" 576 480 288 192 96 64
mapa "$fixtures/andorra_relieve_detalle_corte.rmap" 630 510 120 80 120 80
