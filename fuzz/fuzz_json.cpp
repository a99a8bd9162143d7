// JSON text from outside through the demo host's document reader (the JSON
// library's event parser and the host's BSON handler), then into
// the library. Malformed text must be refused with JsonError; what the reader
// returns must be a well-formed document, which the library reads as the
// struct id it names under "_typeId" (or one chosen from the input's length)
// in both forms, with the checks of zv_fuzz_bytes on the result.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/json_reader.h"

#include <mongo/bson/bson_validate.h>

namespace {

int structIdOf(const bson::BSONObj& doc, std::size_t inputSize) {
    const bson::BSONElement typeId = doc["_typeId"];
    if (typeId.type() == mongo::NumberInt &&
        zelvane::TypeManager::instance()->findType(typeId._numberInt()) != nullptr) {
        return typeId._numberInt();
    }
    return zvfuzz::chooseStructId(static_cast<std::uint8_t>(inputSize),
                                  static_cast<std::uint8_t>(inputSize >> 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::structIds();  // registers both links
    const std::string text(reinterpret_cast<const char*>(data), size);
    bson::BSONObj doc;
    try {
        doc = zelvane::host::readJsonDocument(text);
    } catch (const zelvane::host::JsonError&) {
        return 0;  // refused, as it should be; anything else thrown is a fault
    }
    const mongo::Status status =
        mongo::validateBSON(doc.objdata(), static_cast<std::uint64_t>(doc.objsize()));
    if (!status.isOK()) {
        std::fprintf(stderr, "zv-fuzz: the JSON reader returned malformed BSON: %s\n",
                     status.reason().c_str());
        std::abort();
    }
    zvfuzz::readEverything(doc);

    const int structId = structIdOf(doc, size);
    const zelvane::DocumentForm forms[] = {zelvane::DocumentForm::Named,
                                           zelvane::DocumentForm::Compact};
    for (zelvane::DocumentForm form : forms) {
        const boost::shared_ptr<zelvane::IData> msg =
            zelvane::TypeManager::instance()->createFromBson(structId, doc, form);
        if (!msg) __builtin_trap();  // a registered id always gives a message
        zvfuzz::checkRewriteBothForms(*msg);
    }
    return 0;
}
