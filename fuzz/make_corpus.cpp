// Writes the seed corpus of the fuzz targets: the sample message of every
// registered type in both document forms, framed as zv_fuzz_bytes reads its
// input, and as JSON text for zv_fuzz_json.
//
//   zv_fuzz_corpus BYTES_DIR [JSON_DIR]

#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/gbk_text.h"
#include "host/samples.h"
#include "host/vocabulary.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string bytesSeed(std::size_t index, int form, const bson::BSONObj& doc) {
    std::string seed;
    seed += static_cast<char>(index & 0xff);
    seed += static_cast<char>(index >> 8 & 0xff);
    seed += static_cast<char>(form);
    seed.append(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
    return seed;
}

// JSON text is UTF-8; the library's texts are GBK.
void jsonString(std::ostringstream& os, const char* gbk, std::size_t size) {
    os << zelvane::host::jsonString(zelvane::host::gbkToUtf8(std::string(gbk, size)));
}

// Plain JSON of a document the library wrote: numbers, texts, flags, objects.
void jsonOf(std::ostringstream& os, const bson::BSONObj& doc) {
    os << '{';
    bool first = true;
    bson::BSONObjIterator it(doc);
    while (it.more()) {
        const bson::BSONElement e = it.next();
        if (!first) os << ',';
        first = false;
        jsonString(os, e.fieldName(), static_cast<std::size_t>(e.fieldNameSize() - 1));
        os << ':';
        switch (e.type()) {
            case mongo::Bool:
                os << (e.boolean() ? "true" : "false");
                break;
            case mongo::NumberInt:
                os << e._numberInt();
                break;
            case mongo::NumberLong:
                os << e._numberLong();
                break;
            case mongo::NumberDouble: {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", e._numberDouble());
                std::string number(text);
                if (number.find_first_of(".eEn") == std::string::npos) number += ".0";
                os << number;
                break;
            }
            case mongo::String:
                jsonString(os, e.valuestr(), static_cast<std::size_t>(e.valuestrsize() - 1));
                break;
            case mongo::Object:
                jsonOf(os, e.embeddedObject());
                break;
            default:
                os << "null";
                break;
        }
    }
    os << '}';
}

// The sample of the type in the named form, its first text made as long as
// it takes for the document to be exactly as large as the library reads.
bson::BSONObj atTheSizeLimit(const zelvane::IData& msg) {
    const bson::BSONObj named = zelvane::samples::namedDocument(msg);
    bson::BSONObjBuilder b;
    bool grown = false;
    bson::BSONObjIterator it(named);
    while (it.more()) {
        const bson::BSONElement e = it.next();
        if (grown || e.type() != mongo::String) {
            b.append(e);
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(e.valuestrsize() - 1) +
                                   (zelvane::kMaxDocumentSize - static_cast<std::size_t>(named.objsize()));
        b.append(e.fieldName(), std::string(length, 'x'));
        grown = true;
    }
    return b.obj();
}

// The document with one more element at its end: binary data of the old
// subtype, whose inner length repeats the outer one; no field has that type,
// so the fuzzer starts from it to reach the validator's binary rules.
std::string withOldBinary(const bson::BSONObj& doc) {
    const char element[] = {5, 'b', 0, 8, 0, 0, 0, 2, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    std::string bytes(doc.objdata(), static_cast<std::size_t>(doc.objsize()) - 1);
    bytes.append(element, sizeof element);
    bytes += '\0';
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(size >> (8 * i) & 0xff);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: zv_fuzz_corpus BYTES_DIR [JSON_DIR]\n";
        return 2;
    }
    const std::string bytesDir = argv[1];
    const std::string jsonDir = argc > 2 ? argv[2] : "";
    const std::vector<int>& ids = zvfuzz::structIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const boost::shared_ptr<zelvane::IData> msg = zelvane::samples::sampleMessage(ids[i]);
        const bson::BSONObj named = zelvane::samples::namedDocument(*msg);
        const bson::BSONObj compact = zelvane::samples::compactDocument(*msg);
        const std::string id = std::to_string(ids[i]);
        bool ok = writeFile(bytesDir + "/named-" + id, bytesSeed(i, 0, named)) &&
                  writeFile(bytesDir + "/compact-" + id, bytesSeed(i, 1, compact));
        if (ok && !jsonDir.empty()) {
            // The struct id leads the document, as toBsonWithBson writes it.
            std::ostringstream json;
            jsonOf(json, msg->toBsonWithBson());
            ok = writeFile(jsonDir + "/sample-" + id + ".json", json.str());
        }
        if (!ok) {
            std::cerr << "zv_fuzz_corpus: cannot write the seeds of " << id << "\n";
            return 1;
        }
    }
    const std::string oldBinary =
        withOldBinary(zelvane::samples::compactDocument(*zelvane::samples::sampleMessage(ids[0])));
    if (!writeFile(bytesDir + "/compact-" + std::to_string(ids[0]) + "-old-binary",
                   std::string("\0\0\1", 3) + oldBinary)) {
        std::cerr << "zv_fuzz_corpus: cannot write the seed with binary data\n";
        return 1;
    }
    // One document of exactly the largest size the library reads.
    const boost::shared_ptr<zelvane::IData> first = zelvane::samples::sampleMessage(ids[0]);
    const bson::BSONObj largest = atTheSizeLimit(*first);
    if (static_cast<std::size_t>(largest.objsize()) != zelvane::kMaxDocumentSize ||
        !writeFile(bytesDir + "/named-" + std::to_string(ids[0]) + "-size-limit",
                   bytesSeed(0, 0, largest))) {
        std::cerr << "zv_fuzz_corpus: cannot write the seed at the size limit\n";
        return 1;
    }
    return 0;
}
