#pragma once
// The registered vocabulary as the host shows it: the dictionaries' message
// classes with their key forms, the JSON dump of every descriptor, and the
// round trip of a sample of every registered type.

#include <ostream>
#include <string>
#include <vector>

#include "zelvane/framework/bson_fwd.h"

namespace zelvane {
namespace host {

// A message class as its data dictionary lists it.
struct DictionaryEntry {
    int structId;
    const char* className;
    const char* keyForm;  // EmptyKey, AccountKey, DeliveryKey or FundFlowKey
    int baseStructId;     // a trade push's response, else -1
};

// Both links' message classes, in struct-id order.
const std::vector<DictionaryEntry>& dictionaryEntries();
// The entry of a struct id, or null for a type no dictionary lists (the
// account record).
const DictionaryEntry* findDictionaryEntry(int structId);

// UTF-8 text as a JSON string literal: quote, backslash and control
// characters escaped, everything else as it is.
std::string jsonString(const std::string& utf8);

// A document of the library's own element types (numbers, texts, flags,
// embedded records) as JSON text that the host's JSON reader takes back,
// keys in the document's order, texts from GBK to UTF-8. Raises
// std::runtime_error for an element of any other type.
std::string documentJson(const bson::BSONObj& doc);

// The version of the library loaded, then every registered type with its
// parent id, its key form (null for a type no dictionary lists) and every
// argument of each of its field descriptors with the member's default as the
// named form writes it, as one JSON object {"libraryVersion": "1.1.0",
// "types": [...]}.
void writeVocabularyJson(std::ostream& os);

// One line per registered type (struct id, class name, field count, key form,
// result of the round trip of its sample through both forms), then a summary
// line. Returns whether every type is registered as its dictionary lists it
// and every round trip passed.
bool writeRoundTripReport(std::ostream& os);

}  // namespace host
}  // namespace zelvane
