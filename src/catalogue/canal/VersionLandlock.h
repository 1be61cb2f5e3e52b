#pragma once

// The Landlock version the kernel offers (its ABI), 0 when it has none: what the reader
// confines itself with, and what the window says it did.
int VersionLandlock();
