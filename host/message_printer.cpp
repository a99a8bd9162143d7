#include "host/message_printer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iomanip>

#include "host/gbk_text.h"

namespace zelvane {
namespace host {

const char kMask[] = "******";

bool isSecretField(const std::string& fieldName) {
    std::string lower(fieldName);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos || lower.find("pwd") != std::string::npos;
}

namespace {

// Shortest text that reads back as the same double.
std::string doubleText(double v) {
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

std::string scalarText(const bson::BSONElement& e) {
    switch (e.type()) {
        case mongo::Bool: return e.boolean() ? "true" : "false";
        case mongo::NumberInt: return std::to_string(e._numberInt());
        case mongo::NumberLong: return std::to_string(e._numberLong());
        case mongo::NumberDouble: return doubleText(e._numberDouble());
        case mongo::String:
            return quotedGbk(
                std::string(e.valuestr(), static_cast<std::size_t>(e.valuestrsize() - 1)));
        default: return "(BSON type " + std::to_string(static_cast<int>(e.type())) + ")";
    }
}

void printFields(std::ostream& os, const IData& msg, int indent);

// The account record a field wrote as an embedded named-form document.
void printRecord(std::ostream& os, const FieldDes& field, const bson::BSONElement& e, int indent) {
    const StructDes* record = TypeManager::instance()->findType(field.secondInt());
    if (e.type() != mongo::Object || record == nullptr) {
        os << "(record of struct id " << field.secondInt() << ")\n";
        return;
    }
    const bson::BSONObj doc = e.embeddedObject();
    // The named form writes every field of a record, so only a null record
    // leaves the document empty.
    if (doc.isEmpty()) {
        os << "(no record)\n";
        return;
    }
    const boost::shared_ptr<IData> held =
        TypeManager::instance()->createFromBson(record->structId(), doc, DocumentForm::Named);
    os << record->name() << " (struct id " << record->structId() << ")\n";
    printFields(os, *held, indent + 4);
}

void printFields(std::ostream& os, const IData& msg, int indent) {
    const std::vector<FieldDes>& fields = msg.getStructDes().fieldList();
    std::size_t nameWidth = 0;
    std::size_t typeWidth = 0;
    for (const FieldDes& f : fields) {
        nameWidth = std::max(nameWidth, f.fieldName().size());
        typeWidth = std::max(typeWidth, f.typeName().size());
    }
    for (const FieldDes& f : fields) {
        bson::BSONObjBuilder b;
        f.parser()->toBson(b, &msg);
        const bson::BSONObj one = b.obj();
        const bson::BSONElement e = one.firstElement();
        os << std::string(static_cast<std::size_t>(indent), ' ') << std::left << std::setw(8)
           << f.fieldId() << ' ' << std::setw(static_cast<int>(nameWidth)) << f.fieldName() << "  "
           << std::setw(static_cast<int>(typeWidth)) << f.typeName() << "  " << std::right;
        if (isSecretField(f.fieldName())) {
            const bool empty = e.type() == mongo::String && e.valuestrsize() <= 1;
            os << (empty ? "\"\"" : kMask) << '\n';
        } else if (f.type() == EXT_DATA_TYPE_ACCOUNTINFO) {
            printRecord(os, f, e, indent);
        } else {
            os << scalarText(e) << '\n';
        }
    }
}

}  // namespace

void printMessage(std::ostream& os, const IData& msg) {
    const StructDes& desc = msg.getStructDes();
    os << desc.name() << " (struct id " << desc.structId() << ", " << desc.fieldCount()
       << (desc.fieldCount() == 1 ? " field" : " fields") << ")\n";
    printFields(os, msg, 2);
}

}  // namespace host
}  // namespace zelvane
