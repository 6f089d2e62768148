// Texts that a record owns. Where the type is ours to choose, an owned text
// is a std::string (or a VEXO_STRING where the framework's string is named).
// Where a record's field is a plain char*, it is made by text_copy and freed
// by text_free, and by nothing else, so a reader never has to ask which
// allocator made a pointer.
#ifndef VEXO_OWNED_TEXT_H
#define VEXO_OWNED_TEXT_H

#include <cstddef>
#include <memory>

// A heap copy of text; null for a null text or when memory runs out.
char* text_copy(const char* text);
// A heap copy of the first length bytes of text, terminated; null when
// memory runs out. text may be null only when length is 0.
char* text_copy_n(const char* text, size_t length);
// Frees a text made by text_copy or text_copy_n; null is allowed.
void text_free(char* text);
// Frees *field and stores a copy of text in it (null stays null). False
// when the copy could not be made; *field is then null.
bool text_replace(char** field, const char* text);

// An owned char* that frees itself.
struct TEXT_FREE {
    void operator()(char* text) const { text_free(text); }
};
using OWNED_TEXT = std::unique_ptr<char, TEXT_FREE>;

#endif
