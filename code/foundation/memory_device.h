// A data device over bytes held in memory: a growing buffer that reads and
// writes like a file (seek past the end and write to extend it).
#ifndef VEXO_MEMORY_DEVICE_H
#define VEXO_MEMORY_DEVICE_H

#include "foundation/data_device.h"

#include <vector>

class MEMORY_DATA_DEVICE : public DATA_DEVICE {
public:
    std::vector<unsigned char> bytes;
    size_t position = 0;

    MEMORY_DATA_DEVICE() = default;
    explicit MEMORY_DATA_DEVICE(std::vector<unsigned char> b) : bytes(std::move(b)) {}

    INT_S32 tell() override;
    void seek(INT_U32 offset, bool from_end) override;
    INT_S32 read(void* buffer, INT_S32 length) override;
    INT_S32 write(const void* buffer, INT_S32 length) override;
};

#endif
