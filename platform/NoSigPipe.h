// Sends that never raise SIGPIPE (in place of the socket option that turns
// the signal off per socket, which Linux lacks): every send passes
// kSendNoSignal, and the option's number is defined here so that callers can
// still ask for it; the socket layer accepts it without a kernel call.
#pragma once

#include <sys/socket.h>

#ifndef SO_NOSIGPIPE
#define SO_NOSIGPIPE 0x1022  // outside the range of Linux's own socket options
#endif

namespace platform {

constexpr int kSendNoSignal = MSG_NOSIGNAL;

}  // namespace platform
