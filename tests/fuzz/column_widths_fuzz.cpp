// Column-width texts as designs and callers hand them over: any bytes, read
// as a comma-separated list of 16-bit widths. A result never holds a 0 and
// its count matches the list.
#include "controls/grid.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<INT_S16> widths;
    INT_S16 count = -1;
    parse_column_widths(text.c_str(), widths, count);
    if (count < 0 || static_cast<size_t>(count) != widths.size()) abort();
    for (INT_S16 w : widths)
        if (w == 0) abort();
    return 0;
}
