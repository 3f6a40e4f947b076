#include "noisemap/noiseutils.h"
