/*
 * Mirrors a transfer's dialog on a skin page. Create finds the elements and calls Refresh, which
 * copies captions, visibility, enabled states and bar values from the dialog; the host calls it
 * again later. Control flows back only through Cancel, from the button or from the destructor.
 * Release cuts the link to the dialog and so stops both directions.
 */
#include "app/pages/page_comm_dialog.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/pages/comm_dialog_host.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/gps/dialogo_comm.h"

TPageCommDialog::TPageCommDialog(TTarvikApp* a, TCommDialogHost* h, TDialogoComm* d)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), application(a), host(h), dialog(d) {}

TPageCommDialog::~TPageCommDialog() {
  // After Release the dialog is null and nothing is cancelled; a transfer that has ended is not
  // cancelled either.
  if (dialog != nullptr && !dialog->Ended()) dialog->Cancel();
  dialog = nullptr;
  if (host != nullptr) host->PageGone(this);
  host = nullptr;
}

bool TPageCommDialog::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                             TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageCommDialog");
  lblTitle = FindElement("lblTitle", true);
  for (int i = 0; i < kLines; ++i) {
    // The skin's element names are built from the item numbers: item 1006 is looked up as
    // "lblItem1006". A missing element stays null and Refresh skips it.
    std::string const name = "lblItem" + std::to_string(kLineItems[i]);
    lines[i] = FindElement(name.c_str(), true);
  }
  pgbProgress = FindElement("pgbProgress", true);
  btnCancel = FindElement("btnCancel", true);
  // Fills the page at once, so that it does not first appear with the skin's own texts.
  Refresh();
  return true;
}

void TPageCommDialog::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  if (std::string(command->command.c_str()) == "cancel") {
    // The controller disables the button and refreshes the page itself once the worker runs.
    if (dialog != nullptr && !dialog->Ended()) dialog->Cancel();
    return;
  }
  command->handled = 0;
}

void TPageCommDialog::Refresh() {
  // A released or closed page keeps what it last showed.
  if (dialog == nullptr || closed) return;
  TDialogoComm const& d = *dialog;
  if (lblTitle != nullptr) lblTitle->label = d.Caption;
  for (int i = 0; i < kLines; ++i) {
    if (lines[i] == nullptr) continue;
    TItemDialogoComm const& item = d.Item(kLineItems[i]);
    lines[i]->label = item.Text;
    lines[i]->visible = item.Visible;
    lines[i]->enabled = item.Enabled;
  }
  // An element of another type, or none, makes the cast null and only the bar is skipped.
  if (auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(pgbProgress)) {
    TItemDialogoComm const& item = d.Item(kItemBarra);
    bar->visible = item.Visible;
    bar->minimumValue = d.Progress_Min;
    bar->maximumValue = d.Progress_Max;
    bar->value = d.Progress_Pos;
  }
  if (btnCancel != nullptr) {
    TItemDialogoComm const& item = d.Item(kItemCancelar);
    btnCancel->label = item.Text;
    btnCancel->visible = item.Visible;
    btnCancel->enabled = item.Enabled;
  }
  // Texts and visibility may have changed above, so the layout is redone before the redraw.
  Relayout();
  Invalidate();
}

// Afterwards Refresh returns at once, "cancel" has no effect and the destructor cancels nothing.
void TPageCommDialog::Release() { dialog = nullptr; }
