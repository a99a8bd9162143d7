#pragma once
// Two more baselines for the same members, apart from the driver: Debian's
// libbson (its own BSON code: bson_append_*, bson_iter_*) and a fixed binary
// layout in member order, the lower bound of any encoding of these members. This
// header stays free of the driver's headers; documents pass as bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/members.h"

namespace zvbench {

// libbson: the document of either form, sized first, written member by
// member with keys of known length into `out` (replaced), and read back with
// the expected-next key first; the same conversion rules as the library's.
void libbsonEncode(const LoginReq& m, bool compact, std::string& out);
void libbsonEncode(const BusinessResp& m, bool compact, std::string& out);
void libbsonEncode(const DeliveryResp& m, bool compact, std::string& out);
// The same document built and freed, as a timed loop wants it; its size.
std::size_t libbsonEncodeAndDrop(const LoginReq& m, bool compact);
std::size_t libbsonEncodeAndDrop(const BusinessResp& m, bool compact);
std::size_t libbsonEncodeAndDrop(const DeliveryResp& m, bool compact);
// False if libbson refuses the bytes.
bool libbsonDecode(const char* data, std::size_t size, bool compact, LoginReq& m);
bool libbsonDecode(const char* data, std::size_t size, bool compact, BusinessResp& m);
bool libbsonDecode(const char* data, std::size_t size, bool compact, DeliveryResp& m);

// The fixed layout: numbers as their bytes, texts as a 32-bit length and the
// bytes, a record as a presence byte and its texts. Written, as every BSON
// encoder writes, into a buffer of its own: here one new block of the exact
// size, not cleared first.
struct BinaryDocument {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};
BinaryDocument binaryEncode(const LoginReq& m);
BinaryDocument binaryEncode(const BusinessResp& m);
BinaryDocument binaryEncode(const DeliveryResp& m);
// Reads what binaryEncode wrote; false when the bytes run out.
bool binaryDecode(const char* data, std::size_t size, LoginReq& m);
bool binaryDecode(const char* data, std::size_t size, BusinessResp& m);
bool binaryDecode(const char* data, std::size_t size, DeliveryResp& m);

}  // namespace zvbench
