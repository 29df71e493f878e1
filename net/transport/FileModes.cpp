#include "net/transport/FileModes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kGroupAndOthers = 077;
constexpr mode_t kPermissionBits = 07777;

}  // namespace

BOOL KeepFileToOwner(const char* pszPath) {
    if (pszPath == nullptr) return FALSE;
    int fd = open(pszPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FALSE;
    struct stat st;
    bool bOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               ((st.st_mode & kGroupAndOthers) == 0 ||
                fchmod(fd, st.st_mode & kPermissionBits & ~kGroupAndOthers) == 0);
    close(fd);
    return bOk ? TRUE : FALSE;
}
