// Asks for one line of text: a wrapped message at the top, a single-line
// edit under it, and the cancel and accept buttons at the bottom right.
// Accept (the button or Return in the edit) and cancel go to the owner
// through the accept/cancel result report; the dialog stays open and the
// owner reads the edit's text and closes it.
#ifndef VEXO_TEXT_EDIT_DIALOG_H
#define VEXO_TEXT_EDIT_DIALOG_H

#include "controls/dialog.h"

class WM_BUTTON;
class WM_SCRIPT;
class WM_TEXT_EDIT;

// The dialog's construction values.
struct WM_TEXT_EDIT_DIALOG_SETTINGS {
    // -1 centres.
    INT_S16 x = -1;
    INT_S16 y = -1;
    // -1 = 450 by 180.
    INT_S16 width = -1;
    INT_S16 height = -1;
    // Text lines the message label is sized for.
    INT_S16 lines = 1;
    WM_STYLE_SET* edit_style = nullptr;
    bool visible = true;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST id = 0;
    // Null = "OK" and "Cancel".
    const char* accept_caption = nullptr;
    const char* cancel_caption = nullptr;
    // Null = empty.
    const char* title = nullptr;
    INT_S16 maximum_length = 0;
};

class WM_TEXT_EDIT_DIALOG : public WM_DIALOG {
public:
    // Children of the content area.
    WM_BUTTON* ok_button = nullptr;
    WM_BUTTON* cancel_button = nullptr;
    // "Enter Text" until the owner sets it.
    WM_SCRIPT* message_label = nullptr;
    WM_TEXT_EDIT* edit_field = nullptr;
    // Text lines the message label is sized for.
    INT_S16 message_lines = 1;

    // Width -1 = 450, height -1 = 180, x or y -1 centres; null captions are
    // "OK" and "Cancel", a null title is empty.
    WM_TEXT_EDIT_DIALOG(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, WM_STYLE_SET* edit_style,
                        bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, const char* accept_caption,
                        const char* cancel_caption, const char* title_text, INT_S16 maximum_length);
    WM_TEXT_EDIT_DIALOG(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height, INT_S16 lines,
                        WM_STYLE_SET* edit_style, bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                        const char* accept_caption, const char* cancel_caption, const char* title_text,
                        INT_S16 maximum_length);
    explicit WM_TEXT_EDIT_DIALOG(const WM_TEXT_EDIT_DIALOG_SETTINGS& settings);
    // 450 x 180; the edit is styled like the dialog's buttons with an
    // indented border and no skin picture.
    WM_TEXT_EDIT_DIALOG(INT_S16 x, INT_S16 y, bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                        const char* accept_caption, const char* cancel_caption, const char* title_text,
                        INT_S16 maximum_length);
    ~WM_TEXT_EDIT_DIALOG() override;

private:
    void build(WM_STYLE_SET* edit_style, bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
               const char* accept_caption, const char* cancel_caption, INT_S16 maximum_length);
};

// The buttons' and the edit's callback; user is the dialog. Id 1 accepts,
// id 2 cancels.
int text_edit_dialog_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user);

#endif
