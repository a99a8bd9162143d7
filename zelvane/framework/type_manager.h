#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/bson_fwd.h"
#include "zelvane/framework/data_creator.h"
#include "zelvane/framework/export.h"
#include "zelvane/framework/struct_des.h"

namespace zelvane {

class IData;

// The two forms a message is written in: keyed by field name, or by position
// with fields at their default left out. Writers write the form they are
// asked for. Reads take either kind of key in either form, even mixed in one
// document (a name never starts with a digit), so the form a read is given
// changes nothing in what it reads: it is kept for the callers that pass it.
enum class DocumentForm { Named, Compact };

// Registry of message types by struct id.
//
// Lookups take no lock: a struct id is found in a page of consecutive ids,
// the page in a directory hashed by the id's high bits, each step one
// acquire load. Registrations are serialised and only ever fill empty
// slots, so a host may use the types of one link while another thread still
// registers the other.
class ZV_FRAMEWORK_API TypeManager {
public:
    static TypeManager* instance();

    // Keeps a copy of the descriptor and the creator under the struct id. A
    // struct id that is already registered keeps its first registration, so
    // references handed out earlier stay valid.
    void registerType(const StructDes& desc, boost::shared_ptr<IDataCreator> creator);

    // The registered descriptor, or null.
    const StructDes* findType(int structId) const;
    // The registered creator, or an empty pointer.
    boost::shared_ptr<IDataCreator> findCreator(int structId) const;
    // Registered struct ids, ascending.
    std::vector<int> structIds() const;

    // A default message, or an empty pointer for an unknown struct id.
    boost::shared_ptr<IData> create(int structId) const;
    // A message filled from a well-formed document, of either form whatever
    // `form` says; empty for an unknown id.
    boost::shared_ptr<IData> createFromBson(int structId, const bson::BSONObj& doc,
                                            DocumentForm form) const;
    // A message filled from bytes received from outside, of either form
    // whatever `form` says. The bytes are checked as strictly as
    // validateDocument does, in the same walk that reads them, and malformed
    // input raises bson::assertion; the message is made by the creator's
    // create(). Empty for an unknown id, and for a creator that makes no
    // message, once the bytes are found well formed.
    boost::shared_ptr<IData> createFromBytes(int structId, const char* data, std::size_t size,
                                             DocumentForm form) const;

private:
    struct Entry {
        StructDes desc;
        boost::shared_ptr<IDataCreator> creator;
    };
    struct Page;
    struct Directory;
    TypeManager();
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // Inline, so that each lookup is one call into the library.
    inline const Entry* find(int structId) const;

    mutable std::mutex m_writing;
    // Entries and pages never move once made. Every directory published is
    // kept, since a reader may still be probing an older one; each is twice
    // the one before, so together they hold less than twice the last.
    std::deque<Entry> m_entries;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::vector<std::unique_ptr<Directory>> m_directories;
    std::atomic<const Directory*> m_directory{nullptr};
};

}  // namespace zelvane

#endif
