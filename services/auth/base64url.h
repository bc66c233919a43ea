// Unpadded base64url (RFC 4648 §5) over OpenSSL's base64 block coder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ruvo::services {

std::string Base64UrlEncode(std::string_view bytes);

// Strict: refuses padding, characters outside the url alphabet and impossible lengths.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace ruvo::services
