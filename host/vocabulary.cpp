#include "host/vocabulary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <set>

#include "zelvane/framework/framework.h"
#include "host/gbk_text.h"
#include "host/samples.h"

namespace zelvane {
namespace host {

const std::vector<DictionaryEntry>& dictionaryEntries() {
    static const std::vector<DictionaryEntry> entries = [] {
        std::vector<DictionaryEntry> rows;
#define ZV_MESSAGE(Cls, StructId, KeyForm) \
    rows.push_back(DictionaryEntry{StructId, #Cls, #KeyForm, -1});
// A push has no key of its own: the empty key.
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) \
    rows.push_back(DictionaryEntry{StructId, #Cls, "EmptyKey", BaseStructId});
#include "zelvane/messages/pattern/dictionary_rows.h"
#include "zelvane/messages/hgt/hgt_messages_first.def"
#include "zelvane/messages/hgt/hgt_messages_second.def"
#include "zelvane/messages/sgt/sgt_messages.def"
#include "zelvane/messages/pattern/dictionary_rows_end.h"
        return rows;
    }();
    return entries;
}

const DictionaryEntry* findDictionaryEntry(int structId) {
    for (const DictionaryEntry& entry : dictionaryEntries()) {
        if (entry.structId == structId) return &entry;
    }
    return nullptr;
}

std::string jsonString(const std::string& utf8) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += digits[c >> 4];
                    out += digits[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// Descriptor texts are GBK; JSON is UTF-8.
std::string jsonText(const std::string& gbk) { return jsonString(gbkToUtf8(gbk)); }

// A double that reads back as a double (never as an integer).
std::string jsonDouble(double v) {
    if (!std::isfinite(v)) return "null";
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    std::string out(text, r.ptr);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

void writeField(std::ostream& os, const FieldDes& f) {
    os << "{\"fieldId\": " << f.fieldId() << ", \"name\": " << jsonText(f.fieldName())
       << ", \"type\": " << static_cast<int>(f.type())
       << ", \"typeName\": " << jsonText(f.typeName())
       << ", \"description\": " << jsonText(f.description()) << ", \"descriptionGbkHex\": \""
       << hexBytes(f.description()) << "\""
       << ", \"version\": " << jsonDouble(f.version()) << ", \"firstInt\": " << f.firstInt()
       << ", \"secondInt\": " << f.secondInt() << ", \"validList\": " << jsonText(f.validList())
       << ", \"boolMap\": {";
    const char* sep = "";
    for (const auto& entry : f.boolMap()) {
        os << sep << '"' << entry.first << "\": " << (entry.second ? "true" : "false");
        sep = ", ";
    }
    os << "}, \"listMap\": {";
    sep = "";
    for (const auto& entry : f.listMap()) {
        os << sep << jsonText(entry.first) << ": [";
        const char* listSep = "";
        for (const std::vector<int>& list : entry.second) {
            os << listSep << '[';
            for (std::size_t i = 0; i < list.size(); ++i) os << (i ? ", " : "") << list[i];
            os << ']';
            listSep = ", ";
        }
        os << ']';
        sep = ", ";
    }
    os << "}, \"offset\": " << f.offset() << ", \"flag\": " << (f.flag() ? "true" : "false") << '}';
}

// Struct ids that account-record fields refer to.
std::set<int> recordIds() {
    std::set<int> ids;
    TypeManager* types = TypeManager::instance();
    for (int id : types->structIds()) {
        for (const FieldDes& f : types->findType(id)->fieldList()) {
            if (f.type() == EXT_DATA_TYPE_ACCOUNTINFO) ids.insert(f.secondInt());
        }
    }
    return ids;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

void writeVocabularyJson(std::ostream& os) {
    TypeManager* types = TypeManager::instance();
    os << "{\"types\": [";
    const char* sep = "\n";
    for (int id : types->structIds()) {
        const StructDes& desc = *types->findType(id);
        os << sep << "  {\"structId\": " << desc.structId()
           << ", \"name\": " << jsonText(desc.name()) << ", \"parentId\": " << desc.parentId()
           << ", \"fields\": [";
        const char* fieldSep = "\n    ";
        for (const FieldDes& f : desc.fieldList()) {
            os << fieldSep;
            writeField(os, f);
            fieldSep = ",\n    ";
        }
        os << "]}";
        sep = ",\n";
    }
    os << "\n]}\n";
}

bool writeRoundTripReport(std::ostream& os) {
    TypeManager* types = TypeManager::instance();
    const std::vector<int> ids = types->structIds();
    const std::set<int> records = recordIds();

    std::size_t nameWidth = 5;
    for (int id : ids) nameWidth = std::max(nameWidth, types->findType(id)->name().size());

    os << "Registered vocabulary, and a sample of every type written and read back in the\n"
          "named form (keyed by field name) and the compact form (keyed by position):\n\n"
       << std::right << std::setw(9) << "struct id"
       << "  " << std::left << std::setw(static_cast<int>(nameWidth)) << "class"
       << "  fields  " << std::setw(13) << "key form"
       << "named   compact\n";

    std::size_t messages = 0, recordTypes = 0, otherTypes = 0, failed = 0;
    for (int id : ids) {
        const StructDes& desc = *types->findType(id);
        const DictionaryEntry* entry = findDictionaryEntry(id);
        if (entry != nullptr) {
            ++messages;
        } else if (records.count(id)) {
            ++recordTypes;
        } else {
            ++otherTypes;
        }
        samples::RoundTrip result;
        try {
            const boost::shared_ptr<IData> sample = samples::sampleMessage(id);
            if (sample) {
                result = samples::roundTrip(*sample);
            } else {
                result.detail = "no sample could be made";
            }
        } catch (const std::exception& e) {
            result = samples::RoundTrip();
            result.detail = e.what();
        }
        const bool ok = result.named && result.compact;
        if (!ok) ++failed;
        os << std::right << std::setw(9) << id << "  " << std::left
           << std::setw(static_cast<int>(nameWidth)) << desc.name() << "  " << std::right
           << std::setw(6) << desc.fieldCount() << "  " << std::left << std::setw(13)
           << (entry ? entry->keyForm : "-") << std::setw(8) << (result.named ? "ok" : "FAILED")
           << (result.compact ? "ok" : "FAILED");
        if (entry != nullptr && entry->baseStructId != -1) {
            os << "  trade push of " << entry->baseStructId;
        }
        if (!ok) os << "  " << result.detail;
        os << '\n';
    }

    std::size_t missing = 0;
    for (const DictionaryEntry& entry : dictionaryEntries()) {
        if (types->findType(entry.structId) != nullptr) continue;
        ++missing;
        os << std::right << std::setw(9) << entry.structId << "  " << std::left
           << std::setw(static_cast<int>(nameWidth)) << entry.className
           << "  NOT REGISTERED (listed in its dictionary)\n";
    }
    os << std::right << '\n';

    std::string counted = plural(messages, "message type", "message types");
    if (recordTypes) counted += " and " + plural(recordTypes, "account record", "account records");
    if (otherTypes) counted += " and " + plural(otherTypes, "other type", "other types");
    if (failed == 0 && missing == 0) {
        os << counted << ": all round trips passed\n";
        return true;
    }
    os << counted << ": ";
    if (failed) os << failed << " of " << ids.size() << " round trips FAILED";
    if (failed && missing) os << ", ";
    if (missing) os << plural(missing, "dictionary type", "dictionary types") << " NOT REGISTERED";
    os << '\n';
    return false;
}

}  // namespace host
}  // namespace zelvane
