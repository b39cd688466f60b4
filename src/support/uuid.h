// Random identifiers.
#pragma once

#include <string>

#include "support/result.h"

namespace tessarka {

// A random version-4 UUID in its 36-character lower-case form, from the kernel's CSPRNG. Fails
// with os_error_text's form of the error when the kernel has no random bytes to give.
Result<std::string> random_uuid_v4();

}  // namespace tessarka
