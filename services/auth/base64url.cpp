/*
 * Converts bytes to and from unpadded base64url by running OpenSSL's block coder over the standard
 * alphabet and swapping characters and padding around it. The decoder re-encodes its own result as
 * a final check, so a change to one function must be matched in the other.
 */
#include "services/auth/base64url.h"

#include <openssl/evp.h>

#include <vector>

namespace ruvo::services {

std::string Base64UrlEncode(std::string_view bytes) {
  // Four characters per three input bytes, rounded up, plus the NUL that EVP_EncodeBlock writes: 5
  // bytes need 8 + 1.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  std::string text(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
  while (!text.empty() && text.back() == '=')
    text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  // A single leftover character carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string standard;
  standard.reserve(text.size() + 3);
  for (char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (plain) {
      standard.push_back(c);
    } else if (c == '-') {
      standard.push_back('+');
    } else if (c == '_') {
      standard.push_back('/');
    } else {
      return std::nullopt;
    }
  }
  const size_t padding = (4 - standard.size() % 4) % 4;
  standard.append(padding, '=');
  std::vector<unsigned char> out(standard.size() / 4 * 3 + 1);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(standard.data()),
                                static_cast<int>(standard.size()));
  // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ" becomes "QQ==", n is 3, and 3 - 2
  // leaves the one byte "A".
  if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
  std::string bytes(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n) - padding);
  // Non-canonical encodings (stray low bits in the last character) would let two texts mean one ticket.
  if (Base64UrlEncode(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace ruvo::services
