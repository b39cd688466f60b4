// Random identifiers, from the kernel's CSPRNG. Both fail with os_error_text's form of the error
// when the kernel has no random bytes to give.
#pragma once

#include <cstddef>
#include <string>

#include "support/result.h"

namespace tessarka {

// A random version-4 UUID in its 36-character lower-case form.
Result<std::string> random_uuid_v4();

// `bytes` random bytes as lower-case hex digits (two a byte).
Result<std::string> random_hex(std::size_t bytes);

}  // namespace tessarka
