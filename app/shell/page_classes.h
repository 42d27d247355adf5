#pragma once

class TPDAUIEngineElementPage;

// The page classes the engine's requests concern, one table each in page_classes.cpp: every page
// that draws the map or the engine's live state joins the redraw table, every page that shows the
// engine's check marks the checks table.

// Whether an engine redraw request redraws the screen while the page is on top.
bool RedrawnForEngine(TPDAUIEngineElementPage* page);
// Whether the page receives the engine's "actuChecksGlobal" command.
bool TakesGlobalChecks(TPDAUIEngineElementPage* page);
