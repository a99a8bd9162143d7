// Writes the seed corpus of the fuzz targets: the sample message of every
// registered type in both document forms, framed as zv_fuzz_bytes reads its
// input, and as JSON text for zv_fuzz_json. The two documents at the size
// limit, exactly at it and one byte over, go to a folder of their own: they
// are run once, not fuzzed, as every fuzzed input pays for the largest one.
//
//   zv_fuzz_corpus BYTES_DIR JSON_DIR SIZE_LIMIT_DIR

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/samples.h"
#include "host/vocabulary.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string bytesSeed(std::size_t index, int form, const char* doc, std::size_t size) {
    std::string seed;
    seed += static_cast<char>(index & 0xff);
    seed += static_cast<char>(index >> 8 & 0xff);
    seed += static_cast<char>(form);
    seed.append(doc, size);
    return seed;
}

std::string bytesSeed(std::size_t index, int form, const bson::BSONObj& doc) {
    return bytesSeed(index, form, doc.objdata(), static_cast<std::size_t>(doc.objsize()));
}

void appendInt32(std::string& bytes, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xff);
}

// The sample of the type in the named form, its first text made as long as
// it takes for the document to have `size` bytes. Written byte by byte, so
// that a document over the size limit comes out as well as one within it.
std::string grownTo(const zelvane::IData& msg, std::size_t size) {
    const bson::BSONObj named = zelvane::samples::namedDocument(msg);
    std::string body;
    bool grown = false;
    for (bson::BSONObjIterator it(named); it.more();) {
        const bson::BSONElement e = it.next();
        if (grown || e.type() != mongo::String) {
            body.append(e.rawdata(), static_cast<std::size_t>(e.size()));
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(e.valuestrsize() - 1) +
                                   (size - static_cast<std::size_t>(named.objsize()));
        body += static_cast<char>(mongo::String);
        body.append(e.fieldName(), static_cast<std::size_t>(e.fieldNameSize()));
        appendInt32(body, static_cast<std::uint32_t>(length + 1));
        body.append(length, 'x');
        body += '\0';
        grown = true;
    }
    std::string doc;
    appendInt32(doc, static_cast<std::uint32_t>(4 + body.size() + 1));
    doc += body;
    doc += '\0';
    return doc;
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
    if (argc != 4) {
        std::cerr << "usage: zv_fuzz_corpus BYTES_DIR JSON_DIR SIZE_LIMIT_DIR\n";
        return 2;
    }
    const std::string bytesDir = argv[1];
    const std::string jsonDir = argv[2];
    const std::string limitDir = argv[3];
    const std::vector<int>& ids = zvfuzz::structIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const boost::shared_ptr<zelvane::IData> msg = zelvane::samples::sampleMessage(ids[i]);
        const bson::BSONObj named = zelvane::samples::namedDocument(*msg);
        const bson::BSONObj compact = zelvane::samples::compactDocument(*msg);
        const std::string id = std::to_string(ids[i]);
        // The struct id leads the JSON document, as toBsonWithBson writes it.
        if (!writeFile(bytesDir + "/named-" + id, bytesSeed(i, 0, named)) ||
            !writeFile(bytesDir + "/compact-" + id, bytesSeed(i, 1, compact)) ||
            !writeFile(jsonDir + "/sample-" + id + ".json",
                       zelvane::host::documentJson(msg->toBsonWithBson()))) {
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
    // The largest document the library reads, and one byte more.
    const boost::shared_ptr<zelvane::IData> first = zelvane::samples::sampleMessage(ids[0]);
    const struct {
        const char* name;
        std::size_t size;
    } limits[] = {{"size-limit", zelvane::kMaxDocumentSize},
                  {"over-size-limit", zelvane::kMaxDocumentSize + 1}};
    for (const auto& limit : limits) {
        const std::string doc = grownTo(*first, limit.size);
        if (doc.size() != limit.size ||
            !writeFile(limitDir + "/named-" + std::to_string(ids[0]) + "-" + limit.name,
                       bytesSeed(0, 0, doc.data(), doc.size()))) {
            std::cerr << "zv_fuzz_corpus: cannot write the seed " << limit.name << "\n";
            return 1;
        }
    }
    return 0;
}
