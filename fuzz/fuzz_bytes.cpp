// Bytes from a peer: two bytes choose the struct id, one the document form,
// the rest is the document. createFromBytes promises to check as strictly as
// validateDocument: both must give the same verdict, and refuse with the same
// text. The validator's verdict must agree with libbson's (but for the
// differences the library states). A refusal must leave a message the caller
// holds as it was; accepted input must be readable in full and must write,
// read back and write again to the same bytes in both forms.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int structId = zvfuzz::chooseStructId(data[0], data[1]);
    const zelvane::DocumentForm form =
        data[2] & 1 ? zelvane::DocumentForm::Compact : zelvane::DocumentForm::Named;
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    const std::size_t length = size - 3;

    boost::shared_ptr<zelvane::IData> msg;
    std::string refusal;
    try {
        msg = zelvane::TypeManager::instance()->createFromBytes(structId, bytes, length, form);
    } catch (const bson::assertion& e) {
        refusal = e.what();  // refused, as it may be; anything else thrown is a fault
    }
    zvfuzz::checkAgreesWithValidator(structId, bytes, length, refusal);
    zvfuzz::checkAgreesWithLibbson(data + 3, length, refusal.empty(), refusal);
    if (!refusal.empty()) {
        zvfuzz::checkHeldMessageKept(structId, bytes, length);
        return 0;
    }
    if (!msg) __builtin_trap();  // a registered id always gives a message
    zvfuzz::readEverything(bson::BSONObj(bytes));
    zvfuzz::checkRewriteBothForms(*msg);
    return 0;
}
