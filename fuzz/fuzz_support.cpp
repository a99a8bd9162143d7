#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
            case mongo::Array:
                readEverything(e.embeddedObject());
                break;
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
            default:
                touch(e.value(), static_cast<std::size_t>(e.valuesize()));
                break;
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

}  // namespace zvfuzz
