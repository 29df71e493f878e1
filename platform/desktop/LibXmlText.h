// libxml2's texts (xmlChar, unsigned) as the char strings they hold in UTF-8.
#pragma once

#include <libxml/xmlstring.h>

namespace platform {

inline const char* C(const xmlChar* psz) {
    return reinterpret_cast<const char*>(psz);
}

}  // namespace platform
