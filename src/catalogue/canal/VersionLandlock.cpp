#include "VersionLandlock.h"

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

int VersionLandlock()
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : int(version);
}
