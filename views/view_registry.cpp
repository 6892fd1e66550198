/*
 * Looks up the view named by editState.viewMode and forwards cursor, sync, drawing and panel calls
 * to it, so callers need not know which view is shown. Without a view, the cursor and sync calls
 * do nothing, but the status panel is still drawn and still takes the mouse.
 */
#include "views/view_registry.h"

#include "shell/edit_state.h"
#include "views/hex_editor.h"
#include "views/page_buffer.h"
#include "views/pixel_map_viewer.h"
#include "views/plain_editor.h"
#include "views/status_panel.h"

const ViewOperations* ActiveViewOperations() {
    switch (editState.viewMode) {
    case 1: return &kPlainViewOperations;
    case 2: return &kHexViewOperations;
    case 3: return &kMapViewOperations;
    default: return nullptr;
    }
}

void BlinkViewCursor() {
    if (const ViewOperations* view = ActiveViewOperations()) view->cursor(kCursorBlink);
}

void SyncActiveView() {
    if (const ViewOperations* view = ActiveViewOperations()) view->sync();
}

void RefreshActivePanel(uint8_t full) {
    // Without a view the panel shows the byte fields.
    if (const ViewOperations* view = ActiveViewOperations()) view->drawPanel(full);
    else RefreshStatusPanel(full);
}

void ShowCursorPosition(uint8_t full) {
    if (const ViewOperations* view = ActiveViewOperations()) {
        // Must precede ReadPageBuffer, which loads the page from pageTop.
        editState.pageTop = view->rowTop(editState.cursorPos);
        view->sync();
        ReadPageBuffer();
        view->render();
        view->cursor(kCursorRestore);
        view->cursor(kCursorShow);
    }
    RefreshActivePanel(full);
}

uint8_t HandleActiveStatusPanel(int64_t x, int64_t y, int64_t buttons) {
    const ViewOperations* view = ActiveViewOperations();
    // With no view the byte fields take the mouse, matching what RefreshActivePanel draws then.
    const PanelChange change = HandleStatusPanel(x, y, buttons, view == nullptr || view->panelFields);
    if (change.viewMoved && view != nullptr) view->sync();
    return change.redraw ? 255 : 0;
}
