// The screens of a design (areas) and their pages. A page holds the tree of
// object records that becomes its widgets and points at one of the design's
// pictures as its background.
//
// Stored forms, strings as u32 length and bytes (0 = none):
//   area  str name; i16 x, y, width, height; i32 user_value;
//         i32 page count; the pages; versions 8 to 17 add two bytes.
//   page  u32 page_id; str name;
//         up to 16: str background file name;
//         from 17: i32 background position in the image list (-1 none),
//                  u32 page_setting;
//         from 26: i32 length + bytes title;
//         i32 object count; the object records.
#ifndef VEXO_AREA_INFO_H
#define VEXO_AREA_INFO_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"
#include "foundation/vexo_string.h"
#include "page_tool/object_info.h"

class WM_PTM_IMAGE_INFO;

class WM_PTM_PAGE_INFO : public DATA_DEVICE_CLIENT {
public:
    INT_U32 page_id;                      // kept by reset
    char* name;                           // owned
    WM_PTM_IMAGE_INFO* background_image;  // an entry of the design's images; not owned
    INT_U32 page_setting;                 // 0 = the design's default
    VEXO_STRING title;                    // kept by reset
    WM_PTM_OBJECT_INFO* objects;          // new[] array, owned
    INT_S32 object_count;

    WM_PTM_PAGE_INFO();
    ~WM_PTM_PAGE_INFO() override;
    WM_PTM_PAGE_INFO(const WM_PTM_PAGE_INFO&) = delete;
    WM_PTM_PAGE_INFO& operator=(const WM_PTM_PAGE_INFO&) = delete;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    void reset();
    void set_name(const char* text);
    // Older files name the background by file: a picture entry "Page <id>"
    // is added to the design for it.
    void set_background_image_file(const char* file_name);
    bool add_object(PTM_OBJECT_TYPE type);
    bool remove_object(INT_S32 index);
    void set_object_count(INT_S32 n);
    void copy_objects(const WM_PTM_PAGE_INFO& other);
    // Takes over every field of other, which keeps nothing it owned.
    void move_from(WM_PTM_PAGE_INFO& other);
};

class WM_PTM_AREA_INFO : public DATA_DEVICE_CLIENT {
public:
    char* name;  // owned
    INT_S16 x;
    INT_S16 y;
    INT_S16 width;
    INT_S16 height;
    INT_S32 user_value;
    WM_PTM_PAGE_INFO* pages;  // new[] array, owned
    INT_S32 page_count;

    WM_PTM_AREA_INFO();
    ~WM_PTM_AREA_INFO() override;
    WM_PTM_AREA_INFO(const WM_PTM_AREA_INFO&) = delete;
    WM_PTM_AREA_INFO& operator=(const WM_PTM_AREA_INFO&) = delete;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    void reset();
    void set_name(const char* text);
    // A page named "Page <n>" with a fresh id.
    bool add_page();
    bool remove_page(INT_S32 index);
    void set_page_count(INT_S32 n);
    void move_from(WM_PTM_AREA_INFO& other);
};

const INT_U32 PTM_AREA_MIN_BYTES = 20;
const INT_U32 PTM_PAGE_MIN_BYTES = 12;

#endif
