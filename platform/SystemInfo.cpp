/*
 * Answers from one uname call; the result is emptied first, so a failed call leaves no values of
 * an earlier one.
 */
#include "platform/SystemInfo.h"

#include <sys/utsname.h>

namespace platform {

bool GetSystemIdentity(SystemIdentity* pIdentity) {
    *pIdentity = SystemIdentity();
    struct utsname name;
    if (uname(&name) != 0) return false;
    pIdentity->strSystem = name.sysname;
    pIdentity->strRelease = name.release;
    pIdentity->strHost = name.nodename;
    pIdentity->strMachine = name.machine;
    return true;
}

}  // namespace platform
