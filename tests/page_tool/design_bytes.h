// Builds design-file bytes field by field, in this machine's order or
// swapped, for the readers' tests.
#ifndef VEXO_TEST_DESIGN_BYTES_H
#define VEXO_TEST_DESIGN_BYTES_H

#include "common/vexo_types.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Grows b field by field, with each method returning *this so calls can chain. With swap set,
// every multi-byte number is written in reverse byte order.
struct DESIGN_BYTES {
    std::vector<unsigned char> b;
    bool swap = false;

    // Appends n bytes as they lie in memory, then reverses only those bytes when swapping. For
    // example, u16(0x1234) on a little-endian machine gives 34 12, and with swap set it gives 12
    // 34.
    DESIGN_BYTES& raw(const void* p, size_t n, bool swappable) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        size_t at = b.size();
        b.insert(b.end(), c, c + n);
        if (swap && swappable) std::reverse(b.begin() + static_cast<long>(at), b.end());
        return *this;
    }
    DESIGN_BYTES& u8(unsigned v) {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    DESIGN_BYTES& u16(unsigned v) {
        INT_U16 x = static_cast<INT_U16>(v);
        return raw(&x, 2, true);
    }
    DESIGN_BYTES& u32(INT_U32 v) { return raw(&v, 4, true); }
    DESIGN_BYTES& u64(INT_U64 v) { return raw(&v, 8, true); }
    // A u32 length comes first, then the characters unswapped with no terminator: "A" takes 5
    // bytes.
    DESIGN_BYTES& str(const std::string& s) {
        u32(static_cast<INT_U32>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    DESIGN_BYTES& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A fixed 2048-byte field of text, then zero padding; s must be at most 2048 characters long.
    DESIGN_BYTES& folder_field(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return zeros(2048 - s.size());
    }
    DESIGN_BYTES& append(const std::vector<unsigned char>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

#endif
