// The framework's fixed-width types.
#ifndef VEXO_TYPES_H
#define VEXO_TYPES_H

#include <cstddef>
#include <cstdint>

typedef int8_t INT_S8;
typedef uint8_t INT_U8;
typedef int16_t INT_S16;
typedef uint16_t INT_U16;
typedef int32_t INT_S32;
typedef uint32_t INT_U32;
typedef int64_t INT_S64;
typedef uint64_t INT_U64;
typedef float FLOAT_32;
typedef double FLOAT_64;
// Values that carry a pointer on this 64-bit build (event ids, user data).
typedef uintptr_t PTR_INT_CAST;

#endif
