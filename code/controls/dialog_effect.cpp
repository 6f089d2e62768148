/*
 * Holds the default dialog effect and loads overrides for it from a folder's effects config.
 * read_dialog_effects copies the four effect fields into 32-bit locals and lets read_key replace
 * each one the file names. It narrows and stores them only after every key has been read, so a
 * missing folder or null effect returns false before anything is written. dialog_effect_text
 * formats an effect into one static buffer for display.
 */
#include "controls/dialog_effect.h"

#include "foundation/config_file.h"

#include <cstdio>

DIALOG_EFFECT dialog_effect_defaults = {0x047C, 300, 1000, 0xC0};

namespace {

// The named value, when present and a number, replaces *value.
void read_key(CONFIG_FILE& config, const FOLDER* folder, const char* name, INT_S32* value) {
    // read is written back to *value only when get_int reports success, so a missing or
    // non-numeric key leaves the caller's value as it was.
    INT_S32 read = *value;
    if (config.get_int(folder, name, &read, false)) *value = read;
}

} // namespace

bool read_dialog_effects(const FOLDER* folder, DIALOG_EFFECT* effect, PROGRESS_BAR_ANIMATION* animation) {
    if (!effect) return false;
    CONFIG_FILE config(DIALOG_EFFECTS_FILE_NAME, true);
    if (!config.exists(folder)) return false;

    // read_key works on INT_S32, so the narrow fields are widened here and narrowed again below; a
    // file flags value of 0x1047C, for example, is stored as 0x047C.
    INT_S32 flags = effect->flags;
    INT_S32 open_delay = effect->open_delay;
    INT_S32 display_delay = effect->display_delay;
    INT_S32 dragging_alpha = effect->dragging_alpha;
    read_key(config, folder, "flags", &flags);
    read_key(config, folder, "open_delay", &open_delay);
    read_key(config, folder, "display_delay", &display_delay);
    read_key(config, folder, "dragging_alpha", &dragging_alpha);
    if (animation) {
        // The rates start at 0 rather than at *animation, so any rate the file does not name
        // becomes 0.
        INT_S32 rates[3] = {0, 0, 0};
        read_key(config, folder, "progress_bar_animation_x_rate", &rates[0]);
        read_key(config, folder, "progress_bar_animation_y_rate", &rates[1]);
        read_key(config, folder, "progress_bar_animation_update_rate", &rates[2]);
        animation->x_rate = static_cast<INT_S16>(rates[0]);
        animation->y_rate = static_cast<INT_S16>(rates[1]);
        animation->update_rate = static_cast<INT_S16>(rates[2]);
    }
    // Nothing in *effect changes until all four keys are read, so the struct never holds a mix of
    // old and new values mid-read.
    effect->flags = static_cast<INT_U16>(flags);
    effect->open_delay = open_delay;
    effect->display_delay = display_delay;
    effect->dragging_alpha = static_cast<INT_U8>(dragging_alpha);
    return true;
}

const char* dialog_effect_text(const DIALOG_EFFECT* effect) {
    // The longest possible text, with two 11-character negative delays, is 80 characters, so 96
    // bytes always hold it.
    static char text[96];
    // A null effect yields an empty string in the same buffer, never a null pointer.
    if (!effect) {
        text[0] = 0;
        return text;
    }
    snprintf(text, sizeof text, "Flags: 0x%04X, Open Delay: %d, Displaying Delay %d, Alpha 0x%02X", effect->flags,
             effect->open_delay, effect->display_delay, effect->dragging_alpha);
    return text;
}
