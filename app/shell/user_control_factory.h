#pragma once

#include <cstddef>

class TPDAUIEngineElement;
class TTarvikApp;

// The application's user controls by skin tag: the toolkit's element factory hands every tag that
// begins "usercontrol" to the application, which compares the whole tag with the rows in order.
struct TUserControlRow {
  char const* tag;
  // A new control for the application, owned by the caller; none until the class is part of the
  // program, and then the tag makes no element, as an unknown tag does.
  TPDAUIEngineElement* (*make)(TTarvikApp* app);
};

// The rows in their order of comparison.
TUserControlRow const* UserControlRows(size_t& count);

// The control of the tag, or none for a tag no row names (or whose class is not built).
TPDAUIEngineElement* CreateUserControl(TTarvikApp* app, char const* tag);
