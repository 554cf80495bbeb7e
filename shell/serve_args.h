// The server's arguments, checked: every value a request names is read
// through here, so that a wrong type, a fraction, a huge or negative number
// or an unknown name is refused with its reason instead of acted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Members in the order written: replies read as JSON-RPC shows them.
using Json = nlohmann::ordered_json;

// Arguments that cannot be used: JSON-RPC's invalid params.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Sound arguments the machine refuses (a damaged state, an image that will
// not load, an empty slot).
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws unless `args` is an object whose names are all in `known`.
void CheckNames(const Json& args, std::initializer_list<const char*> known);

// An integer within lo..hi; a number with a fraction or out of range is
// refused. Absent: `fallback`.
int64_t IntegerArgument(const Json& args, const char* name, int64_t lo, int64_t hi, int64_t fallback);
int64_t IntegerValue(const Json& value, const std::string& what, int64_t lo, int64_t hi);
// A CPU address: a number or a hex string ("$C000", "0xC000").
uint16_t AddressValue(const Json& value, const std::string& what);
bool FlagArgument(const Json& args, const char* name, bool fallback);
// A string of 1-`maxLength` bytes; absent: `fallback`.
std::string StringArgument(const Json& args, const char* name, size_t maxLength, const std::string& fallback);

// Controller buttons: a byte (A, B, Select, Start, Up, Down, Left, Right
// from bit 0) or a list of those names, in any case.
uint8_t ButtonsValue(const Json& value, const std::string& what);
// The held buttons by name, in bit order.
Json ButtonNames(uint8_t buttons);

// Bytes: a list of numbers 0-255 or a string of hex digit pairs (spaces
// allowed), at most `maxCount`.
std::vector<uint8_t> BytesValue(const Json& value, const std::string& what, size_t maxCount);

std::string EncodeBase64(const uint8_t* data, size_t size);
// False on anything but standard base64 (padding optional, no spaces).
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes);
