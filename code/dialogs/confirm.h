// Message and question dialogs: a dialog whose content holds a scrolling
// message window (or, in the list form, a column of centred one-line
// labels) and a row of one to three buttons along its bottom edge. It sizes
// itself so that its title and buttons fit. Each button calls the owner's
// callback with its own event id and user data; the dialog never closes
// itself, the owner does.
#ifndef VEXO_CONFIRM_H
#define VEXO_CONFIRM_H

#include "controls/dialog.h"

class FOLDER;
class WM_BUTTON;
class WM_TEXT_WIN;

// Which of the four constructors a record stands for.
enum WM_CONFIRM_FORM : INT_U8 {
    // First and second caption, a callback for each; one button with
    // single_button.
    CONFIRM_TWO_CALLBACKS,
    // One callback: "Close", or "Yes" and "No".
    CONFIRM_ONE_CALLBACK,
    // Up to three captions and callbacks; width and height -1 = defaults.
    CONFIRM_THREE_BUTTONS,
    // A centred label per line, no message window.
    CONFIRM_LIST,
};

// The construction values of every form; each form reads the fields its
// positional constructor takes.
struct WM_CONFIRM_SETTINGS {
    WM_CONFIRM_FORM form = CONFIRM_TWO_CALLBACKS;
    INT_S16 width = -1;
    INT_S16 height = -1;
    const char* title = nullptr;
    const char* first_caption = nullptr;
    const char* second_caption = nullptr;
    const char* third_caption = nullptr;
    bool visible = true;
    WM_EVENT_CALLBACK first_callback = nullptr;
    PTR_INT_CAST first_id = 0;
    void* first_user = nullptr;
    WM_EVENT_CALLBACK second_callback = nullptr;
    PTR_INT_CAST second_id = 0;
    void* second_user = nullptr;
    WM_EVENT_CALLBACK third_callback = nullptr;
    PTR_INT_CAST third_id = 0;
    void* third_user = nullptr;
    // The one-callback and list forms' buttons.
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST id = 0;
    // -1 = centred on the screen.
    INT_S16 x = -1;
    INT_S16 y = -1;
    bool single_button = false;
    bool close_only = false;
    // 2 or 3; any other value shows the first button alone.
    INT_S16 button_count = 2;
    INT_S16 line_capacity = 0;
    const DIALOG_EFFECT* effect = nullptr;
    WM_EVENT_CALLBACK text_callback = nullptr;
    PTR_INT_CAST text_id = 0;
    void* text_user = nullptr;
    const char* const* lines = nullptr;
    INT_S16 line_count = 0;
};

class WM_CONFIRM : public WM_DIALOG {
public:
    // Children of the content area; null when absent.
    WM_BUTTON* first_button = nullptr;
    WM_BUTTON* second_button = nullptr;
    WM_BUTTON* third_button = nullptr;
    // Null in the list form.
    WM_TEXT_WIN* text_win = nullptr;

    // Two callbacks: one button (single_button) with the first caption, else two.
    WM_CONFIRM(INT_S16 width, INT_S16 height, const char* title_text, const char* first_caption,
               const char* second_caption, bool is_visible, WM_EVENT_CALLBACK first_callback, PTR_INT_CAST first_id,
               void* first_user, WM_EVENT_CALLBACK second_callback, PTR_INT_CAST second_id, void* second_user,
               INT_S16 x, INT_S16 y, bool single_button, INT_S16 line_capacity, const DIALOG_EFFECT* effect_settings,
               WM_EVENT_CALLBACK text_callback, PTR_INT_CAST text_id, void* text_user);
    // One callback: "Close" (user data 1) when close_only, else "Yes" (1) and "No" (0).
    WM_CONFIRM(INT_S16 width, INT_S16 height, const char* title_text, bool is_visible, WM_EVENT_CALLBACK callback,
               PTR_INT_CAST id, INT_S16 x, INT_S16 y, bool close_only, INT_S16 line_capacity,
               const DIALOG_EFFECT* effect_settings, WM_EVENT_CALLBACK text_callback, PTR_INT_CAST text_id,
               void* text_user);
    // Three buttons: the third caption at the left, the first two as a pair at
    // the right; button_count other than 2 or 3 shows the first alone. The
    // height is always four button heights of content; width -1 = 150.
    WM_CONFIRM(INT_S16 width, INT_S16 height, const char* title_text, const char* first_caption,
               const char* second_caption, const char* third_caption, bool is_visible,
               WM_EVENT_CALLBACK first_callback, PTR_INT_CAST first_id, void* first_user,
               WM_EVENT_CALLBACK second_callback, PTR_INT_CAST second_id, void* second_user,
               WM_EVENT_CALLBACK third_callback, PTR_INT_CAST third_id, void* third_user, INT_S16 x, INT_S16 y,
               INT_S16 button_count, INT_S16 line_capacity, const DIALOG_EFFECT* effect_settings,
               WM_EVENT_CALLBACK text_callback, PTR_INT_CAST text_id, void* text_user);
    // List: one centred label per line, no message window; buttons as the
    // one-callback form.
    WM_CONFIRM(INT_S16 x, INT_S16 y, const char* title_text, const char* const* lines, INT_S16 line_count,
               bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, bool close_only,
               const DIALOG_EFFECT* effect_settings);
    explicit WM_CONFIRM(const WM_CONFIRM_SETTINGS& settings);
    ~WM_CONFIRM() override;

    // Reads the file into the message window in the body text colour; false
    // without a message window or when nothing was read.
    bool load_text(const FOLDER* folder, const char* name);

private:
    struct BUTTON_SPEC {
        const char* caption;
        WM_EVENT_CALLBACK callback;
        PTR_INT_CAST id;
        void* user;
    };
    void build_two_callbacks(const WM_CONFIRM_SETTINGS& s);
    void build_one_callback(const WM_CONFIRM_SETTINGS& s);
    void build_three_buttons(const WM_CONFIRM_SETTINGS& s);
    void build_list(const WM_CONFIRM_SETTINGS& s);
    void begin(bool is_visible);
    INT_S16 button_height();
    void fit_title(const char* title_text, INT_S16 given_width, INT_S16 given_height, INT_S16 given_x, INT_S16 given_y);
    void recentre(INT_S16 given_x, INT_S16 given_y);
    void add_text_win(INT_S16 line_capacity, WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user);
    void add_buttons(INT_S16 count, const BUTTON_SPEC* specs, INT_S16 row_y);
    void finish();
};

// Sizes by the dialog style sets' rules: a border gap of -1 counts as the
// frame width of the set's shading type, font id 255 and sizes -1 as the
// screen's default font.
INT_S16 style_gap(const WM_STYLE_SET& style, INT_S16 gap);
INT_S16 style_font_height(const WM_STYLE_SET& style);
// The text's width in the set's font on the screen image; 0 for null.
INT_S16 style_text_width(const WM_STYLE_SET& style, const char* text);
// The content area's width and height for the dialog's current size.
INT_S16 dialog_content_width(WM_DIALOG* dialog);
INT_S16 dialog_content_height(WM_DIALOG* dialog);

#endif
