#include "zelvane/framework/type_manager.h"

#include <algorithm>
#include <utility>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

// The registered entries by struct id, ascending.
struct TypeManager::Table {
    std::vector<std::pair<int, const Entry*>> byId;
};

TypeManager::TypeManager() {}

TypeManager* TypeManager::instance() {
    static TypeManager manager;
    return &manager;
}

void TypeManager::registerType(const StructDes& desc, boost::shared_ptr<IDataCreator> creator) {
    const std::lock_guard<std::mutex> hold(m_writing);
    const Table* current = m_current.load(std::memory_order_relaxed);
    std::unique_ptr<Table> next(new Table);
    if (current != nullptr) next->byId = current->byId;
    const int id = desc.structId();
    const auto at = std::lower_bound(next->byId.begin(), next->byId.end(),
                                     std::make_pair(id, static_cast<const Entry*>(nullptr)));
    if (at != next->byId.end() && at->first == id) return;
    m_entries.push_back(Entry{desc, creator});
    next->byId.insert(at, std::make_pair(id, &m_entries.back()));
    m_tables.push_back(std::move(next));
    m_current.store(m_tables.back().get(), std::memory_order_release);
}

const TypeManager::Entry* TypeManager::find(int structId) const {
    const Table* table = m_current.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    const auto at = std::lower_bound(table->byId.begin(), table->byId.end(),
                                     std::make_pair(structId, static_cast<const Entry*>(nullptr)));
    return at != table->byId.end() && at->first == structId ? at->second : nullptr;
}

const StructDes* TypeManager::findType(int structId) const {
    const Entry* entry = find(structId);
    return entry == nullptr ? nullptr : &entry->desc;
}

boost::shared_ptr<IDataCreator> TypeManager::findCreator(int structId) const {
    const Entry* entry = find(structId);
    return entry == nullptr ? boost::shared_ptr<IDataCreator>() : entry->creator;
}

std::vector<int> TypeManager::structIds() const {
    std::vector<int> ids;
    if (const Table* table = m_current.load(std::memory_order_acquire)) {
        ids.reserve(table->byId.size());
        for (const auto& entry : table->byId) ids.push_back(entry.first);
    }
    return ids;
}

boost::shared_ptr<IData> TypeManager::create(int structId) const {
    const Entry* entry = find(structId);
    return entry == nullptr ? boost::shared_ptr<IData>() : entry->creator->create();
}

boost::shared_ptr<IData> TypeManager::createFromBson(int structId, const bson::BSONObj& doc,
                                                     DocumentForm form) const {
    const Entry* entry = find(structId);
    if (entry == nullptr) return boost::shared_ptr<IData>();
    bson::BSONObjIterator elements(doc);
    return form == DocumentForm::Named ? entry->creator->createFromBsonV1(elements)
                                       : entry->creator->createFromBsonV2(elements);
}

boost::shared_ptr<IData> TypeManager::createFromBytes(int structId, const char* data,
                                                      std::size_t size, DocumentForm) const {
    const Entry* entry = find(structId);
    if (entry == nullptr) return boost::shared_ptr<IData>();
    const char* end = checkDocumentFrame(data, size);
    // Checked while it is read: a malformed element raises before the new
    // message reaches anyone.
    boost::shared_ptr<IData> msg = entry->creator->create();
    msg->fillUnchecked(data, end);
    return msg;
}

}  // namespace zelvane
