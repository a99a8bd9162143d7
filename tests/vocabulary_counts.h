#pragma once
// The sizes of the vocabulary, counted at compile time from the library's
// table of its dictionaries (zelvane/messages/internal/dictionary.h), so that
// no test types them. A dictionary row lost or added changes these counts
// and the registry alike: the test RegisteredVocabulary.DerivedCountsMatchTheContract
// holds them to the rows of data/vocabulary.tsv, which does not change with
// the dictionaries.
//
// Nothing here needs the library: the counts are usable before registration
// and in a host that loads the library at run time.

#include "zelvane/messages/internal/dictionary.h"

namespace zvtest {
namespace vocabulary {

namespace dictionary = zelvane::dictionary;
using dictionary::Counts;
using dictionary::fieldsOf;

// Links, by their position in the list of links (from 0).
inline constexpr int kLinks = dictionary::linkCount();
constexpr int linkNamed(const char* prefix) { return dictionary::linkGroup(prefix) - 1; }
constexpr const char* linkPrefix(int link) {
    if (link < 0 || link >= kLinks) throw "no link at this position";
    return dictionary::linkPrefix(link + 1);
}
// A link's counts. A position outside the list does not compile where a
// constant is needed.
constexpr Counts countsOf(int link) {
    if (link < 0 || link >= kLinks) throw "no link at this position";
    return dictionary::countsOf(link + 1);
}

// What registers when the library is loaded: the account record alone.
inline constexpr Counts kLoaded = dictionary::countsOf(dictionary::kLoadedGroup);
static_assert(kLoaded.classes == 1, "the account record is the one structure outside the links");
// Its struct id: the one class outside the links.
constexpr int loadedStructId() {
    for (int i = 0; i < dictionary::rowCount; ++i) {
        if (dictionary::isClass(dictionary::rows[i]) &&
            dictionary::groupAt(i) == dictionary::kLoadedGroup) {
            return dictionary::rows[i].id;
        }
    }
    return -1;
}
inline constexpr int kAccountRecordStructId = loadedStructId();

constexpr Counts linksTogether() {
    Counts all;
    for (int link = 0; link < kLinks; ++link) {
        const Counts c = countsOf(link);
        all.classes += c.classes;
        all.pushes += c.pushes;
        all.fields += c.fields;
        all.fieldDescriptors += c.fieldDescriptors;
    }
    return all;
}
inline constexpr Counts kAll = linksTogether();
// Message classes of every link.
inline constexpr int kClasses = kAll.classes;
// Types in the registry once every link is registered: the account record too.
inline constexpr int kRegisteredTypes = kClasses + kLoaded.classes;
// Field descriptors of the message classes: one line each in vocabulary.tsv.
inline constexpr int kFieldDescriptors = kAll.fieldDescriptors;
// Field parsers: one per field row, the account record's included (a push
// shares its base's).
inline constexpr int kFieldParsers = kAll.fields + kLoaded.fields;

}  // namespace vocabulary
}  // namespace zvtest
