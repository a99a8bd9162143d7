/*
 * Keeps the registry of message types and creates messages through it. registerType stores a
 * descriptor and its creator under the struct id, and the other methods look that entry up. An
 * unknown id gives a null result rather than an exception. Registration must be finished before
 * several threads use the registry, since m_types is accessed without a lock.
 */
#include "zelvane/framework/type_manager.h"

#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

TypeManager::TypeManager() {}

// Constructed on the first call, so registrations made while other source files initialise their
// statics find it ready.
TypeManager* TypeManager::instance() {
    static TypeManager manager;
    return &manager;
}

void TypeManager::registerType(const StructDes& desc, boost::shared_ptr<IDataCreator> creator) {
    // insert does not replace an entry: when a struct id is registered twice, the first descriptor
    // and creator stay.
    m_types.insert(std::make_pair(desc.structId(), Entry{desc, creator}));
}

const StructDes* TypeManager::findType(int structId) const {
    std::map<int, Entry>::const_iterator it = m_types.find(structId);
    return it == m_types.end() ? nullptr : &it->second.desc;
}

boost::shared_ptr<IDataCreator> TypeManager::findCreator(int structId) const {
    std::map<int, Entry>::const_iterator it = m_types.find(structId);
    return it == m_types.end() ? boost::shared_ptr<IDataCreator>() : it->second.creator;
}

std::vector<int> TypeManager::structIds() const {
    std::vector<int> ids;
    ids.reserve(m_types.size());
    for (std::map<int, Entry>::const_iterator it = m_types.begin(); it != m_types.end(); ++it) {
        ids.push_back(it->first);
    }
    return ids;
}

boost::shared_ptr<IData> TypeManager::create(int structId) const {
    std::map<int, Entry>::const_iterator it = m_types.find(structId);
    // The creator is called without a null test, so a type must be registered with a real one.
    return it == m_types.end() ? boost::shared_ptr<IData>() : it->second.creator->create();
}

boost::shared_ptr<IData> TypeManager::createFromBson(int structId, const bson::BSONObj& doc,
                                                     DocumentForm form) const {
    std::map<int, Entry>::const_iterator it = m_types.find(structId);
    if (it == m_types.end()) return boost::shared_ptr<IData>();
    bson::BSONObjIterator elements(doc);
    return form == DocumentForm::Named ? it->second.creator->createFromBsonV1(elements)
                                       : it->second.creator->createFromBsonV2(elements);
}

boost::shared_ptr<IData> TypeManager::createFromBytes(int structId, const char* data,
                                                      std::size_t size, DocumentForm) const {
    std::map<int, Entry>::const_iterator it = m_types.find(structId);
    // The id is looked up before the bytes are examined, so an unknown id returns null even when
    // the document is malformed.
    if (it == m_types.end()) return boost::shared_ptr<IData>();
    const char* end = checkDocumentFrame(data, size);
    // Checked while it is read: a malformed element raises before the new
    // message reaches anyone.
    boost::shared_ptr<IData> msg = it->second.creator->create();
    msg->fillUnchecked(data, end);
    return msg;
}

}  // namespace zelvane
