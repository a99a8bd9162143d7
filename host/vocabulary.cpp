#include "host/vocabulary.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/gbk_text.h"
#include "host/samples.h"
#include "zelvane/framework/framework.h"
#include "zelvane/messages/internal/dictionary.h"
#include "zelvane/version.h"

namespace zelvane {
namespace host {

namespace {
// Keys in the order written: the dump reads as its fields are listed.
using Json = nlohmann::ordered_json;
}  // namespace

const std::vector<DictionaryEntry>& dictionaryEntries() {
    static const std::vector<DictionaryEntry> entries = [] {
        namespace dictionary = ::zelvane::dictionary;
        std::vector<DictionaryEntry> rows;
        for (int i = 0; i < dictionary::rowCount; ++i) {
            const dictionary::Row& row = dictionary::rows[i];
            if (!dictionary::isClass(row) || dictionary::groupAt(i) == dictionary::kLoadedGroup) {
                continue;
            }
            // A push has no key of its own: the empty key.
            const bool push = row.kind == dictionary::RowKind::Push;
            rows.push_back(DictionaryEntry{row.id, row.name, push ? "EmptyKey" : row.text,
                                           push ? row.baseId : -1});
        }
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

std::string jsonString(const std::string& utf8) { return Json(utf8).dump(); }

namespace {

// Descriptor texts are GBK; JSON is UTF-8.
Json jsonText(const std::string& gbk) { return Json(gbkToUtf8(gbk)); }

Json jsonObject(const bson::BSONObj& doc);

// A value as the named form writes it: the message's own types only.
Json jsonValue(const bson::BSONElement& e) {
    switch (e.type()) {
        case mongo::Bool: return Json(e.boolean());
        case mongo::NumberInt: return Json(e._numberInt());
        case mongo::NumberLong: return Json(static_cast<std::int64_t>(e._numberLong()));
        case mongo::NumberDouble: return Json(e._numberDouble());
        case mongo::String:
            return jsonText(
                std::string(e.valuestr(), static_cast<std::size_t>(e.valuestrsize() - 1)));
        case mongo::Object: return jsonObject(e.embeddedObject());
        default:
            throw std::runtime_error(std::string("no JSON form for the BSON type of ") +
                                     e.fieldName());
    }
}

Json jsonObject(const bson::BSONObj& doc) {
    Json object = Json::object();
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement member = it.next();
        object.push_back({member.fieldName(), jsonValue(member)});
    }
    return object;
}

Json fieldJson(const FieldDes& f, const bson::BSONObj& defaults) {
    Json boolMap = Json::object();
    for (const auto& entry : f.boolMap()) boolMap[std::to_string(entry.first)] = entry.second;
    Json listMap = Json::object();
    for (const auto& entry : f.listMap()) listMap[gbkToUtf8(entry.first)] = entry.second;
    return Json{{"fieldId", f.fieldId()},
                {"name", jsonText(f.fieldName())},
                {"type", static_cast<int>(f.type())},
                {"typeName", jsonText(f.typeName())},
                {"description", jsonText(f.description())},
                {"descriptionGbkHex", hexBytes(f.description())},
                {"version", f.version()},
                {"firstInt", f.firstInt()},
                {"secondInt", f.secondInt()},
                {"validList", jsonText(f.validList())},
                {"boolMap", boolMap},
                {"listMap", listMap},
                {"offset", f.offset()},
                {"flag", f.flag()},
                {"default", jsonValue(defaults[f.fieldName()])}};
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

std::string documentJson(const bson::BSONObj& doc) { return jsonObject(doc).dump(); }

void writeVocabularyJson(std::ostream& os) {
    TypeManager* types = TypeManager::instance();
    Json list = Json::array();
    for (int id : types->structIds()) {
        const StructDes& desc = *types->findType(id);
        // Each member's default, as a new message writes it.
        const bson::BSONObj defaults = samples::namedDocument(*types->create(id));
        Json fields = Json::array();
        for (const FieldDes& f : desc.fieldList()) fields.push_back(fieldJson(f, defaults));
        const DictionaryEntry* entry = findDictionaryEntry(id);
        list.push_back(Json{{"structId", desc.structId()},
                            {"name", jsonText(desc.name())},
                            {"parentId", desc.parentId()},
                            {"keyForm", entry ? Json(entry->keyForm) : Json()},
                            {"fields", fields}});
    }
    os << Json{{"libraryVersion", libraryVersion()}, {"types", list}}.dump(2) << '\n';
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
