/*
 * Looks at the major-version digit right after the "OpenGL ES " prefix; a null or differently
 * prefixed string counts as not ES 3.
 */
#include "HostReadBack.h"

#include <cstring>

bool readback::VersionIsEs3(const unsigned char* version)
{
    const char* text = reinterpret_cast<const char*>(version);
    const char* prefix = "OpenGL ES ";
    const size_t n = std::strlen(prefix);
    return text && std::strncmp(text, prefix, n) == 0 && text[n] >= '3' && text[n] <= '9';
}
