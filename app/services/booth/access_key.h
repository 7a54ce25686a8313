#pragma once

#include <string>
#include <string_view>

// The secret part of the customer screen's address. Only a device that was given the address
// (on the booth's screen or its QR) can read the customer's photos and live picture; any
// other client on the same network sees nothing but 404.
namespace access_key {

inline constexpr std::size_t kLength = 12;
// Crockford's base 32: digits and capitals without I, L, O and U, which read as 1, 0 or V;
// 5 bits a letter, 60 in all.
inline constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// A new key from the system's random source.
std::string make();
// Whether `text` has the form of a key (as one read back from the settings must).
bool isWellFormed(std::string_view text);
// Whether `given` equals `key`, in time that depends on neither's letters.
bool matches(std::string_view given, std::string_view key);

}  // namespace access_key
