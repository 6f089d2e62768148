// The named resources of a design: colours, fonts, pictures, constants and
// dialogs. A font entry loads its font when it is read; a picture entry
// fetches its picture through the global image cache.
//
// Stored forms (version 27 written), strings as u32 length and bytes:
//   colour    str name; u32 colour                                 (from 8)
//   font      str name; str file_name; folder; u8 font_id          (from 8;
//             folder: a FOLDER record in 10-15, 2048 bytes from 16;
//             font_id from 14)
//   image     str name; str file_name; folder                      (from 8)
//   constant  str name; value: u32 in 8-16, the PARAMETER's own form
//             from 17
//   dialog    str name; str title; i16 x, y, width, height;
//             u32 object count; the object records
// Older versions carry fewer of these fields; an entry of version 7 or
// older carries none.
#ifndef VEXO_RESOURCE_INFO_H
#define VEXO_RESOURCE_INFO_H

#include "common/vexo_types.h"
#include "foundation/colour.h"
#include "foundation/data_device.h"
#include "foundation/folder.h"
#include "foundation/parameter.h"
#include "page_tool/object_info.h"

class IMAGE;

// The part every named entry shares.
class WM_PTM_NAMED_INFO : public DATA_DEVICE_CLIENT {
public:
    char* name = nullptr;  // owned; null = none

    ~WM_PTM_NAMED_INFO() override;
    void set_name(const char* text);
};

class WM_PTM_COLOUR_INFO : public WM_PTM_NAMED_INFO {
public:
    COLOUR colour;

    WM_PTM_COLOUR_INFO();
    ~WM_PTM_COLOUR_INFO() override;
    void reset();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

extern const char PTM_FONT_FOLDER[];   // "$DATA/fonts"
extern const char PTM_IMAGE_FOLDER[];  // "$DATA/images"

class WM_PTM_FONT_INFO : public WM_PTM_NAMED_INFO {
public:
    char folder[FOLDER_PATH_SIZE];  // portable text, zero-filled
    INT_U8 font_id;                 // 255 = not loaded
    char* file_name;                // owned

    WM_PTM_FONT_INFO();
    ~WM_PTM_FONT_INFO() override;
    WM_PTM_FONT_INFO(const WM_PTM_FONT_INFO&) = delete;
    WM_PTM_FONT_INFO& operator=(const WM_PTM_FONT_INFO&) = delete;
    void reset();
    void set_file_name(const char* text);
    void set_folder(const char* text);
    // Loads the file into the slot font_id asks for, else the first free
    // one; font_id 255 when it cannot be loaded or its name is not plain.
    void load();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_IMAGE_INFO : public WM_PTM_NAMED_INFO {
public:
    char folder[FOLDER_PATH_SIZE];  // portable text, zero-filled
    IMAGE* image;                   // one reference of the global image cache
    char* file_name;                // owned

    WM_PTM_IMAGE_INFO();
    ~WM_PTM_IMAGE_INFO() override;
    WM_PTM_IMAGE_INFO(const WM_PTM_IMAGE_INFO&) = delete;
    WM_PTM_IMAGE_INFO& operator=(const WM_PTM_IMAGE_INFO&) = delete;
    void reset();
    void set_file_name(const char* text);
    void set_folder(const char* text);
    // Gives back the picture held and fetches the one the entry names
    // (none for no name or a name that is not plain).
    void fetch();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_CONSTANT_INFO : public WM_PTM_NAMED_INFO {
public:
    PARAMETER value;

    WM_PTM_CONSTANT_INFO();
    ~WM_PTM_CONSTANT_INFO() override;
    void reset();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_DIALOG_INFO : public WM_PTM_NAMED_INFO {
public:
    char* title;  // owned
    INT_S16 x;    // -1 = centred
    INT_S16 y;
    INT_S16 width;
    INT_S16 height;
    WM_PTM_OBJECT_INFO* objects;  // new[] array, owned
    INT_S32 object_count;

    WM_PTM_DIALOG_INFO();
    ~WM_PTM_DIALOG_INFO() override;
    WM_PTM_DIALOG_INFO(const WM_PTM_DIALOG_INFO&) = delete;
    WM_PTM_DIALOG_INFO& operator=(const WM_PTM_DIALOG_INFO&) = delete;
    void reset();
    void set_title(const char* text);
    void set_object_count(INT_S32 n);
    bool add_object(PTM_OBJECT_TYPE type);
    bool remove_object(INT_S32 index);
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

// Fewest bytes each entry takes in a file of the version being read.
INT_U32 ptm_min_entry_bytes_colour();
INT_U32 ptm_min_entry_bytes_font();
INT_U32 ptm_min_entry_bytes_image();
INT_U32 ptm_min_entry_bytes_constant();
INT_U32 ptm_min_entry_bytes_dialog();

#endif
