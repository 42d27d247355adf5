#include "engine/base/dustring.h"

int DUString::default_codepage = 0;
