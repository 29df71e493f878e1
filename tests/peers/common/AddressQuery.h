// The address-query listener both quote and trading peers offer: a 16-byte
// request (a family-14 request header of kind 12, command 4072, both lengths
// 6, then the 32-bit value 1) answered with a family-14 answer header whose
// raw-length field tells the client how to read the body:
//
//   "56"     56, body "127.0.0.1,<port>"
//   "34"     34, body "127.0.0.1"
//   "other"  12, body "127.0.0.1,<port>" (a marker the client does not know)
//   "huge"   56, a packed length of 40000 and that many bytes
#pragma once

#include <string>

#include "tests/peers/common/RequestJournal.h"

namespace peer {

constexpr unsigned short kAddressQueryCommand = 4072;

// Serves one connection: reads the request, journals it under the listener
// index, answers the variant.
void ServeAddressQuery(int fd, int nListener, RequestJournal* pJournal, const std::string& variant,
                       int nNamedPort);

}  // namespace peer
