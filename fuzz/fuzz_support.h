#pragma once
// What the fuzz targets share: the registered vocabulary, the choice of a
// struct id from input bytes and the checks made on every accepted input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zelvane/connect.h"

namespace zvfuzz {

// Registered struct ids, ascending; both links are registered on first use.
const std::vector<int>& structIds();

// A registered struct id picked by two input bytes (little-endian index,
// wrapped around the registered count).
int chooseStructId(std::uint8_t low, std::uint8_t high);

// Reads every element of a document the validation accepted, nested ones
// included, through the driver's own accessors: what validation lets in must
// be readable without stepping outside the buffer.
void readEverything(const bson::BSONObj& doc);

// Writes the message in the form, reads the writing back by its struct id and
// writes again; aborts unless the two writings are byte-identical and the
// library accepts its own writing.
void checkRewrite(const zelvane::IData& msg, zelvane::DocumentForm form);

// Both forms in turn.
void checkRewriteBothForms(const zelvane::IData& msg);

// Aborts unless validateDocument refuses the bytes with exactly `refusal`,
// the text createFromBytes raised, or accepts them where it raised nothing.
void checkAgreesWithValidator(int structId, const char* data, std::size_t size,
                              const std::string& refusal);

// Aborts unless the library's verdict on the bytes (accepted: true) agrees
// with libbson's bson_validate, but for the differences the library states;
// `refusal` is the library's error text when it refused. See fuzz_support.cpp.
void checkAgreesWithLibbson(const std::uint8_t* data, std::size_t size, bool accepted,
                            const std::string& refusal);

// Fills a message the caller holds from the bytes, as a host does: aborts if
// a refusal leaves the message changed in any way, its account records
// included.
void checkHeldMessageKept(int structId, const char* data, std::size_t size);

}  // namespace zvfuzz
