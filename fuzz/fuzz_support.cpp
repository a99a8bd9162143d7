#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <bson/bson.h>

#include "host/gbk_text.h"
#include "host/samples.h"

namespace zvfuzz {

namespace {

[[noreturn]] void die(const char* what, int structId, const std::string& detail) {
    std::fprintf(stderr, "zv-fuzz: %s (struct id %d): %s\n", what, structId, detail.c_str());
    std::abort();
}

std::string hexOf(const char* data, std::size_t size) {
    return zelvane::host::hexBytes(std::string(data, size));
}

bson::BSONObj write(const zelvane::IData& msg, zelvane::DocumentForm form) {
    return form == zelvane::DocumentForm::Named ? zelvane::samples::namedDocument(msg)
                                                : zelvane::samples::compactDocument(msg);
}

// Folds the bytes into a value the optimiser cannot drop.
volatile unsigned g_sink;
void touch(const char* p, std::size_t n) {
    unsigned h = 0;
    for (std::size_t i = 0; i < n; ++i) h = h * 31 + static_cast<unsigned char>(p[i]);
    g_sink = g_sink + h;
}

}  // namespace

const std::vector<int>& structIds() {
    static const std::vector<int> ids = [] {
        zelvane::regist_HGTCommon();
        zelvane::regist_SgtCommon();
        return zelvane::TypeManager::instance()->structIds();
    }();
    return ids;
}

int chooseStructId(std::uint8_t low, std::uint8_t high) {
    const std::vector<int>& ids = structIds();
    return ids[(static_cast<std::size_t>(high) << 8 | low) % ids.size()];
}

void readEverything(const bson::BSONObj& doc) {
    bson::BSONObjIterator it(doc);
    while (it.more()) {
        const bson::BSONElement e = it.next();
        touch(e.fieldName(), static_cast<std::size_t>(e.fieldNameSize()));
        switch (e.type()) {
            case mongo::String:
            case mongo::Code:
            case mongo::Symbol:
                touch(e.valuestr(), static_cast<std::size_t>(e.valuestrsize()));
                break;
            case mongo::Object:
            case mongo::Array: readEverything(e.embeddedObject()); break;
            case mongo::CodeWScope:
                touch(e.codeWScopeCode(), static_cast<std::size_t>(e.codeWScopeCodeLen()));
                readEverything(e.codeWScopeObject());
                break;
            case mongo::BinData: {
                int length = 0;
                const char* data = e.binData(length);
                touch(data, static_cast<std::size_t>(length));
                break;
            }
            case mongo::RegEx:
                touch(e.regex(), std::strlen(e.regex()) + 1);
                touch(e.regexFlags(), std::strlen(e.regexFlags()) + 1);
                break;
            case mongo::DBRef:
                touch(e.dbrefNS(), std::strlen(e.dbrefNS()) + 1);
                touch(e.value(), static_cast<std::size_t>(e.valuesize()));
                break;
            default: touch(e.value(), static_cast<std::size_t>(e.valuesize())); break;
        }
    }
}

void checkRewrite(const zelvane::IData& msg, zelvane::DocumentForm form) {
    const int structId = msg.getStructDes().structId();
    const bson::BSONObj first = write(msg, form);
    boost::shared_ptr<zelvane::IData> back;
    try {
        back = zelvane::TypeManager::instance()->createFromBytes(
            structId, first.objdata(), static_cast<std::size_t>(first.objsize()), form);
    } catch (const bson::assertion& e) {
        die("the library refuses its own writing", structId, e.what());
    }
    if (!back) die("no message read back", structId, "");
    const bson::BSONObj second = write(*back, form);
    if (!second.binaryEqual(first)) {
        die(form == zelvane::DocumentForm::Named ? "named writings differ"
                                                 : "compact writings differ",
            structId,
            hexOf(first.objdata(), static_cast<std::size_t>(first.objsize())) + " then " +
                hexOf(second.objdata(), static_cast<std::size_t>(second.objsize())));
    }
}

void checkRewriteBothForms(const zelvane::IData& msg) {
    checkRewrite(msg, zelvane::DocumentForm::Named);
    checkRewrite(msg, zelvane::DocumentForm::Compact);
}

void checkAgreesWithValidator(int structId, const char* data, std::size_t size,
                              const std::string& refusal) {
    std::string validator;
    try {
        zelvane::validateDocument(data, size);
    } catch (const bson::assertion& e) {
        validator = e.what();
    }
    if (validator == refusal) return;
    die(validator.empty() ? "createFromBytes refused what validateDocument accepts"
        : refusal.empty() ? "createFromBytes accepted what validateDocument refuses"
                          : "createFromBytes and validateDocument refuse with different texts",
        structId, "\"" + refusal + "\" against \"" + validator + "\"; input " + hexOf(data, size));
}

// Agreement with libbson. bson_validate runs with BSON_VALIDATE_NONE: no
// flag asks for more than the structure (BSON_VALIDATE_UTF8 would refuse the
// GBK texts this library carries; DOLLAR_KEYS, DOT_KEYS and EMPTY_KEYS are
// about names a database stores, for which the library has no rule). Even so
// libbson looks at text: it refuses a name that is not UTF-8, and at the
// first text value that is not UTF-8 it stops looking and accepts whatever
// follows. So libbson judges a copy whose names and texts (texts, code,
// symbols, regular expressions, reference names) have every byte above 0x7f
// replaced by 'x'; the library takes any 8-bit text. Where the verdicts still
// differ, the difference must be one of these, each confirmed from the bytes
// rather than taken from the library's own text:
//  - a boolean byte other than 0 or 1: the library reads it as true, libbson
//    refuses it; the copy with every such byte set to 1 must satisfy libbson;
//  - a document larger than the library's limit (16 MiB + 16 KiB), which
//    libbson reads up to 2 GiB;
//  - nesting deeper than the library's limit (documents, arrays and scopes
//    of code with scope, the outer document counted), which libbson does not
//    bound;
//  - a decimal128 element, a type libbson knows and the driver does not;
//  - an embedded document, array or scope whose last byte is not zero, which
//    libbson does not check;
//  - an embedded document or array whose length says 4, at any depth: there
//    is no room for its zero byte, so the library refuses it, but libbson
//    steps over such a child without looking at it and accepts the document.
//    libbson is not asked then, as for nesting too deep: the bytes alone
//    say the document must be refused.
// Every difference excused is counted by its class; the counts are printed
// when the process exits, so a log shows which excuses a run relied on.
namespace {

enum Excuse {
    kBooleanByte,
    kOverSizeLimit,
    kNestedTooDeep,
    kDecimal128,
    kUnterminatedChild,
    kShortChild,
    kExcuseCount
};

const char* const kExcuseNames[kExcuseCount] = {"boolean byte above 1", "over the size limit",
                                                "nested too deeply",    "decimal128",
                                                "unterminated child",   "child under 5 bytes"};

unsigned long long g_excused[kExcuseCount];

void printExcused() {
    std::string counts;
    for (int i = 0; i < kExcuseCount; ++i) {
        if (g_excused[i] == 0) continue;
        if (!counts.empty()) counts += ", ";
        counts += std::string(kExcuseNames[i]) + " " + std::to_string(g_excused[i]);
    }
    if (counts.empty()) return;
    std::fprintf(stderr, "zv-fuzz: differences from libbson excused: %s\n", counts.c_str());
}

void excuse(Excuse e) {
    static const bool registered = std::atexit(printExcused) == 0;
    (void)registered;
    ++g_excused[e];
}

struct LibbsonWalk {
    int depth = 0;  // deepest level reached, stopping one past the limit
    bool decimal128 = false;
    bool unterminated = false;
    bool shortChild = false;  // a document or array whose length is below 5
};

void plainText(const char* text, std::size_t length) {
    char* p = const_cast<char*>(text);  // the walk runs on a copy of its own
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(p[i]) > 0x7f) p[i] = 'x';
    }
}

// Walks as far as libbson's iterator goes, making the texts plain.
void walkWithLibbson(const std::uint8_t* data, std::size_t size, int level, LibbsonWalk& out) {
    if (level > out.depth) out.depth = level;
    if (level > zelvane::kMaxDocumentDepth) return;
    bson_iter_t it;
    if (!bson_iter_init_from_data(&it, data, size)) return;
    const auto plainValue = [&it](const char* (*get)(const bson_iter_t*, std::uint32_t*)) {
        std::uint32_t length = 0;
        const char* text = get(&it, &length);
        plainText(text, length);
    };
    while (bson_iter_next(&it)) {
        plainText(bson_iter_key(&it), std::strlen(bson_iter_key(&it)));
        std::uint32_t length = 0;
        const std::uint8_t* child = nullptr;
        switch (bson_iter_type(&it)) {
            case BSON_TYPE_DOCUMENT: bson_iter_document(&it, &length, &child); break;
            case BSON_TYPE_ARRAY: bson_iter_array(&it, &length, &child); break;
            case BSON_TYPE_UTF8: plainValue(bson_iter_utf8); break;
            case BSON_TYPE_CODE: plainValue(bson_iter_code); break;
            case BSON_TYPE_SYMBOL: plainValue(bson_iter_symbol); break;
            case BSON_TYPE_REGEX: {
                const char* options = nullptr;
                const char* pattern = bson_iter_regex(&it, &options);
                plainText(pattern, std::strlen(pattern));
                plainText(options, std::strlen(options));
                break;
            }
            case BSON_TYPE_DBPOINTER: {
                const char* collection = nullptr;
                const bson_oid_t* oid = nullptr;
                bson_iter_dbpointer(&it, &length, &collection, &oid);
                plainText(collection, length);
                length = 0;
                break;
            }
            case BSON_TYPE_CODEWSCOPE: {
                std::uint32_t codeLength = 0;
                const char* code = bson_iter_codewscope(&it, &codeLength, &length, &child);
                plainText(code, codeLength);
                break;
            }
            case BSON_TYPE_DECIMAL128: out.decimal128 = true; break;
            default: break;
        }
        if (child == nullptr) continue;
        if (length < 5) {
            out.shortChild = true;
            continue;
        }
        if (child[length - 1] != 0) out.unterminated = true;
        walkWithLibbson(child, length, level + 1, out);
    }
}

bool libbsonAccepts(const std::uint8_t* data, std::size_t size) {
    bson_t doc;
    // bson_init_static aborts on a null buffer, which an empty copy is.
    if (size < 5 || !bson_init_static(&doc, data, size)) return false;
    std::size_t offset = 0;
    return bson_validate(&doc, BSON_VALIDATE_NONE, &offset);
}

// Offsets of the boolean bytes of a document the library accepted, found
// with the driver's iterator.
void booleanBytes(const bson::BSONObj& doc, const char* base, std::vector<std::size_t>& out) {
    bson::BSONObjIterator it(doc);
    while (it.more()) {
        const bson::BSONElement e = it.next();
        switch (e.type()) {
            case mongo::Bool: out.push_back(static_cast<std::size_t>(e.value() - base)); break;
            case mongo::Object:
            case mongo::Array: booleanBytes(e.embeddedObject(), base, out); break;
            case mongo::CodeWScope: booleanBytes(e.codeWScopeObject(), base, out); break;
            default: break;
        }
    }
}

}  // namespace

void checkAgreesWithLibbson(const std::uint8_t* data, std::size_t size, bool accepted,
                            const std::string& refusal) {
    const char* bytes = reinterpret_cast<const char*>(data);
    if (size > zelvane::kMaxDocumentSize) {
        if (accepted) die("a document over the size limit was accepted", 0, std::to_string(size));
        excuse(kOverSizeLimit);
        return;
    }
    std::vector<std::uint8_t> plain(data, data + size);
    std::size_t booleansSet = 0;
    if (accepted) {
        std::vector<std::size_t> booleans;
        booleanBytes(bson::BSONObj(bytes), bytes, booleans);
        for (std::size_t at : booleans) {
            if (plain[at] > 1) {
                plain[at] = 1;
                ++booleansSet;
            }
        }
    }
    LibbsonWalk walk;
    if (size >= 5) walkWithLibbson(plain.data(), plain.size(), 1, walk);
    if (walk.depth > zelvane::kMaxDocumentDepth) {
        // libbson is not asked: it recurses as deep as the input goes.
        if (accepted) die("a document nested too deeply was accepted", 0, "");
        excuse(kNestedTooDeep);
        return;
    }
    if (walk.shortChild) {
        if (accepted) {
            die("a document holding a child of fewer than 5 bytes was accepted", 0,
                "input " + hexOf(bytes, size));
        }
        excuse(kShortChild);
        return;
    }
    if (accepted == libbsonAccepts(plain.data(), plain.size())) {
        if (booleansSet > 0) excuse(kBooleanByte);
        return;
    }
    if (!accepted) {
        if (walk.decimal128 || walk.unterminated) {
            excuse(walk.decimal128 ? kDecimal128 : kUnterminatedChild);
            return;
        }
        die("refused, where libbson accepts", 0, refusal + "; input " + hexOf(bytes, size));
    }
    die("accepted, where libbson refuses", 0,
        std::to_string(booleansSet) + " boolean bytes set to 1; input " + hexOf(bytes, size));
}

namespace {

// The account records a message holds, by identity.
std::vector<const zelvane::IData*> recordsOf(const zelvane::IData& msg) {
    std::vector<const zelvane::IData*> records;
    for (const zelvane::FieldDes& f : msg.getStructDes().fieldList()) {
        if (f.type() != zelvane::EXT_DATA_TYPE_ACCOUNTINFO) continue;
        records.push_back(reinterpret_cast<const zelvane::CAccountInfoPtr*>(
                              reinterpret_cast<const char*>(&msg) + f.offset())
                              ->get());
    }
    return records;
}

}  // namespace

void checkHeldMessageKept(int structId, const char* data, std::size_t size) {
    // Only a buffer whose length prefix is its size can be handed over as a
    // document: the prefix is all a document knows of its size.
    std::int32_t declared = 0;
    if (size < 5) return;
    std::memcpy(&declared, data, 4);
    if (declared < 0 || static_cast<std::size_t>(declared) != size) return;
    const boost::shared_ptr<zelvane::IData> held = zelvane::samples::sampleMessage(structId);
    const std::vector<const zelvane::IData*> records = recordsOf(*held);
    const bson::BSONObj before = write(*held, zelvane::DocumentForm::Named);
    try {
        held->bsonValueFromObj(bson::BSONObj(data));
        return;
    } catch (const bson::assertion&) {
    }
    if (recordsOf(*held) != records) die("a refusal replaced an account record", structId, "");
    const bson::BSONObj after = write(*held, zelvane::DocumentForm::Named);
    if (!after.binaryEqual(before)) {
        die("a refusal changed the held message", structId,
            hexOf(before.objdata(), static_cast<std::size_t>(before.objsize())) + " then " +
                hexOf(after.objdata(), static_cast<std::size_t>(after.objsize())));
    }
}

}  // namespace zvfuzz
