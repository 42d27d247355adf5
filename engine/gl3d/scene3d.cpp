#include "engine/gl3d/scene3d.h"

#include "engine/gl3d/objeto3d.h"

TScene3D::TScene3D() : VectorP<TElementoObj3D>(100, 100, true) {}

TScene3D::~TScene3D() { this->Clear(true); }
