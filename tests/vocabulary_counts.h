#pragma once
// The sizes of the vocabulary, counted at compile time from the list of links
// and the account record's rows, so that no test types them. A dictionary row
// lost or added changes these counts and the registry alike: the test
// RegisteredVocabulary.DerivedCountsMatchTheContract holds them to the rows
// of data/vocabulary.tsv, which does not change with the dictionaries.
//
// Nothing here needs the library: the counts are usable before registration
// and in a host that loads the library at run time.

#include <cstddef>

namespace zvtest {
namespace vocabulary {

// One row of the dictionaries, in the order of the list of links.
struct DictionaryRow {
    enum Kind { Link, Message, Field, Push };
    Kind kind;
    const char* name;  // link prefix, class name or member name
    int id;            // struct id, or field id for a field
    int baseId;        // a push's base struct id, else -1
};

inline constexpr DictionaryRow kRows[] = {
#define ZV_LINK(Prefix) {DictionaryRow::Link, #Prefix, -1, -1},
#define ZV_MESSAGE(Cls, StructId, KeyForm) {DictionaryRow::Message, #Cls, StructId, -1},
#define ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, Valid, Version, Flags) \
    {DictionaryRow::Field, #Name, FieldId, -1},
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) \
    {DictionaryRow::Push, #Cls, StructId, BaseStructId},
#include "zelvane/messages/pattern/dictionary_rows.h"
#include "zelvane/messages/links.def"
#include "zelvane/messages/pattern/dictionary_rows_end.h"
};
inline constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// The account record: registered with the messages, but not in a link.
#define ZV_ACCOUNT_RECORD(StructId) inline constexpr int kAccountRecordStructId = StructId;
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD
inline constexpr int kAccountRecordFieldIds[] = {
#define ZV_ACCOUNT_RECORD(StructId)
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc) FieldId,
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD
};
inline constexpr int kAccountRecordFields =
    static_cast<int>(sizeof kAccountRecordFieldIds / sizeof kAccountRecordFieldIds[0]);

constexpr bool isClass(const DictionaryRow& row) {
    return row.kind == DictionaryRow::Message || row.kind == DictionaryRow::Push;
}

constexpr int linkCount() {
    int n = 0;
    for (const DictionaryRow& row : kRows) n += row.kind == DictionaryRow::Link;
    return n;
}
inline constexpr int kLinks = linkCount();

// The row that opens link `link` (0 for the first in the list), or -1.
constexpr int linkRow(int link) {
    for (int i = 0, seen = 0; i < kRowCount; ++i) {
        if (kRows[i].kind == DictionaryRow::Link && seen++ == link) return i;
    }
    return -1;
}

constexpr bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// The position in the list of the link with this prefix ("HGT"), or -1.
constexpr int linkNamed(const char* prefix) {
    for (int link = 0; link < kLinks; ++link) {
        if (sameText(kRows[linkRow(link)].name, prefix)) return link;
    }
    return -1;
}

constexpr const char* linkPrefix(int link) {
    if (link < 0 || link >= kLinks) throw "no link at this position";
    return kRows[linkRow(link)].name;
}

// Fields of a class: its own rows, or a push's base's. -1 for a struct id the
// dictionaries do not have; the account record's for its struct id.
constexpr int fieldsOf(int structId) {
    if (structId == kAccountRecordStructId) return kAccountRecordFields;
    bool known = false;
    int own = 0;
    for (const DictionaryRow& row : kRows) {
        if (isClass(row) && row.id == structId) {
            if (row.kind == DictionaryRow::Push) return fieldsOf(row.baseId);
            known = true;
        }
        if (row.kind == DictionaryRow::Field && row.id / 100 == structId) ++own;
    }
    return known ? own : -1;
}

// Counts over the rows of one link, or of all links.
struct Counts {
    int classes = 0;           // message classes, the trade pushes included
    int pushes = 0;
    int fields = 0;            // field rows
    int fieldDescriptors = 0;  // registered: the fields and each push's copy of its base's
};

constexpr Counts countsOfRows(int first, int last) {
    Counts c;
    for (int i = first; i < last; ++i) {
        const DictionaryRow& row = kRows[i];
        if (isClass(row)) ++c.classes;
        if (row.kind == DictionaryRow::Push) {
            ++c.pushes;
            c.fieldDescriptors += fieldsOf(row.baseId);
        }
        if (row.kind == DictionaryRow::Field) {
            ++c.fields;
            ++c.fieldDescriptors;
        }
    }
    return c;
}

// A link's counts; link is its position in the list (see linkNamed). A
// position outside the list does not compile where a constant is needed.
constexpr Counts countsOf(int link) {
    if (link < 0 || link >= kLinks) throw "no link at this position";
    return countsOfRows(linkRow(link) + 1, link + 1 < kLinks ? linkRow(link + 1) : kRowCount);
}

inline constexpr Counts kAll = countsOfRows(0, kRowCount);
// Message classes of every link.
inline constexpr int kClasses = kAll.classes;
// Types in the registry once every link is registered: the account record too.
inline constexpr int kRegisteredTypes = kClasses + 1;
// Field descriptors of the message classes: one line each in vocabulary.tsv.
inline constexpr int kFieldDescriptors = kAll.fieldDescriptors;
// Field parsers: one per field row and per account-record field (a push
// shares its base's).
inline constexpr int kFieldParsers = kAll.fields + kAccountRecordFields;

}  // namespace vocabulary
}  // namespace zvtest
