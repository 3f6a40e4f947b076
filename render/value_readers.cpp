#include "render/value_readers.h"
