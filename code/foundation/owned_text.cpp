/*
 * Implements the owned-text helpers on malloc and free, so text_free matches every text_copy.
 * text_replace frees the old field before it stores the new copy, or null.
 */
#include "foundation/owned_text.h"

#include <cstdlib>
#include <cstring>

char* text_copy(const char* text) {
    if (!text) return nullptr;
    return text_copy_n(text, strlen(text));
}

char* text_copy_n(const char* text, size_t length) {
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy) return nullptr;
    if (length) memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void text_free(char* text) { free(text); }

bool text_replace(char** field, const char* text) {
    char* copy = text_copy(text);
    text_free(*field);
    *field = copy;
    return copy || !text;
}
