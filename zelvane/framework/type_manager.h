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
#include "zelvane/framework/document_form.h"
#include "zelvane/framework/export.h"
#include "zelvane/framework/struct_des.h"

namespace zelvane {

class IData;

// Registry of message types by struct id.
//
// Lookups take no lock. Struct ids from 0 to 65535 (the links' among them)
// are found in one table indexed by the id; any other id in a page of
// consecutive ids, the page in a hashed directory, each step one acquire
// load. Registrations are serialised and only ever fill empty slots, so a
// host may use the types of one link while another thread still registers
// the other.
class ZV_FRAMEWORK_API TypeManager {
public:
    static TypeManager* instance();

    // Keeps a copy of the descriptor and the creator under the struct id. A
    // struct id that is already registered keeps its first registration, so
    // references handed out earlier stay valid; nothing reports the second
    // one. So a host that registers a type of its own under a link's struct id
    // before regist_<link>Common keeps its type there, while the link's class
    // still gets the library's descriptor in its s_desc.
    // An empty creator raises std::invalid_argument naming the struct id, and
    // the registry stays as it was.
    void registerType(const StructDes& desc, boost::shared_ptr<IDataCreator> creator);

    // The registered descriptor, or null.
    const StructDes* findType(int structId) const;
    // The registered creator, or an empty pointer.
    boost::shared_ptr<IDataCreator> findCreator(int structId) const;
    // Registered struct ids, ascending.
    std::vector<int> structIds() const;

    // A default message, or an empty pointer for an unknown struct id.
    boost::shared_ptr<IData> create(int structId) const;
    // A message filled from a well-formed document, of either form, by the
    // creator's read of `form` (createFromBsonV1 for the named form,
    // createFromBsonV2 for the compact one); empty for an unknown id.
    boost::shared_ptr<IData> createFromBson(int structId, const bson::BSONObj& doc,
                                            DocumentForm form) const;
    // A message filled from bytes received from outside, of either form, the
    // elements of `form` first. The bytes are checked as strictly as
    // validateDocument does, in the same walk that reads them, and malformed
    // input raises bson::assertion; the message is made by the creator's
    // create(). Empty for an unknown id, without a look at the bytes; and for
    // a creator that makes no message, once the bytes are found well formed.
    //
    // Both reads fill what the document holds and leave the rest at its
    // defaults: unknown keys are skipped, so a document that matches no
    // field reads as a default message. An element of another BSON type than
    // its field's is converted or left out by the field's parser (numbers
    // convert into each other, any other type gives a number zero and a
    // boolean false, a text changes only for a string, a record only for an
    // embedded document), silently.
    boost::shared_ptr<IData> createFromBytes(int structId, const char* data, std::size_t size,
                                             DocumentForm form) const;

private:
    struct Entry {
        StructDes desc;
        boost::shared_ptr<IDataCreator> creator;
    };
    struct Page;
    struct Directory;
    struct DirectIds;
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
