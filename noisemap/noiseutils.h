// noiseutils.h: the noise-map layer. Samples a libnoise module over a
// surface into a grid of values, sums the grid up, and turns it into
// coloured, lit textures, normal maps and height-field files.
//
// Depends on libnoise, and in its sources only on libpng, libtiff and
// OpenEXR for the 16-bit PNG, float TIFF and EXR height maps and on
// libdeflate and zlib for the PNG encoding. Errors are reported only by throwing libnoise's
// exception classes (noise::ExceptionInvalidParam, noise::ExceptionOutOfMemory,
// noise::ExceptionUnknown), and a cancelled writer by ExceptionCancelled,
// one of them too. Objects of this layer never own what they are
// given: modules, maps and images stay with their creator.
//
// This header includes the whole layer; each family has a header of its
// own for a reader who needs only that one:
//   work_control.h          progress, cancel requests, threads
//   maps.h                  NoiseMap, ColorImage, Color, RgbPicture
//   map_builders.h          plane, cylinder and sphere builders
//   renderers.h             the lit colour texture and the normal map
//   map_statistics.h        range, mean, spread and histogram of a map
//   height_field_writers.h  TerraGen terrain and raw 16-bit height fields
//   height_map_writers.h    16-bit PNG, R16, float TIFF and EXR height maps
//   png_encoder.h           PNG files deflated in bands on every core

#ifndef TEXMILL_NOISEMAP_NOISEUTILS_H
#define TEXMILL_NOISEMAP_NOISEUTILS_H

#include "noisemap/height_field_writers.h"
#include "noisemap/height_map_writers.h"
#include "noisemap/map_builders.h"
#include "noisemap/map_statistics.h"
#include "noisemap/maps.h"
#include "noisemap/png_encoder.h"
#include "noisemap/renderers.h"
#include "noisemap/work_control.h"

// Callers of the layer name libnoise's modules beside it.
#include <libnoise/noise.h>

#endif
