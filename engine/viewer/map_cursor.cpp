#include "engine/viewer/map_cursor.h"

void TMapCursor::Draw(IDCcoord& /*dc*/) {}
