#pragma once
// Every registered type against the contract's floor (floor/floor.h): the
// floor checked, before anything is timed, to write the library's exact
// bytes and to read the library's documents back; then encode, decode by
// struct id and copy() of each type's full sample, and the compact encode of
// its half sample, library and floor side by side.

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bench/floor/floor.h"
#include "bench/results.h"
#include "zelvane/framework/framework.h"

namespace zvbench {

struct TypeSample {
    int structId = 0;
    std::string name;
    std::size_t elements = 0;  // fields, an account record counted with its four texts
    // The full sample (host/samples.h) and the half one, every other field
    // (positions 1, 3, 5, ...) back at its default, in the library and in
    // the floor.
    boost::shared_ptr<zelvane::IData> library;
    boost::shared_ptr<zelvane::IData> libraryHalf;
    boost::shared_ptr<zvfloor::Data> floor;
    boost::shared_ptr<zvfloor::Data> floorHalf;
    bson::BSONObj named;
    bson::BSONObj compact;
};

// Makes the samples of every registered message type and checks the floor
// against the library on each, the account record's type included: the same
// bytes in both forms for the full, the half and the default message; the
// library's documents of both forms, in order and reversed, read back to the
// same bytes; copy() the same. Returns what differs, or nothing.
std::string prepareTypes();
// After prepareTypes: the message types, in struct-id order.
const std::vector<TypeSample>& typeSamples();
const TypeSample* typeSample(int structId);
std::vector<TypeRow> typeRows();

// The benchmarks of every type: type_<operation>/<struct id>/<library|floor>.
void registerTypeBenchmarks();

// Elements of a document, those of embedded documents included: an account
// record is a field of its own and four texts, all written and read.
std::size_t elementCount(const bson::BSONObj& doc);
// The document's elements in reverse order.
bson::BSONObj reversed(const bson::BSONObj& doc);
// The named document without its elements at odd positions: read, it leaves
// those fields at their defaults.
bson::BSONObj evenElements(const bson::BSONObj& named);

}  // namespace zvbench
