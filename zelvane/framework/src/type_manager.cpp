#include "zelvane/framework/type_manager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

namespace {

// A page holds the slots of 16 consecutive struct ids, taken as unsigned so
// that negative ids page like any other: a host's range of ids fills few
// pages, and an id far from every other costs one page of 136 bytes.
const unsigned kPageBits = 4;
const std::uint32_t kPageSize = std::uint32_t(1) << kPageBits;
const std::uint32_t kSlotMask = kPageSize - 1;
// The first directory has 16 slots.
const unsigned kFirstDirectoryBits = 4;

}  // namespace

struct TypeManager::Page {
    explicit Page(std::uint32_t pageKey) : key(pageKey) {
        for (std::atomic<const Entry*>& slot : slots) slot.store(nullptr, std::memory_order_relaxed);
    }
    // The struct id, as unsigned, without its slot bits.
    const std::uint32_t key;
    std::atomic<const Entry*> slots[kPageSize];
};

// Pages by key: open addressing with linear probing, kept at most half full
// so that a probe for an absent key soon meets an empty slot. Slots are only
// ever filled, never emptied or moved, so a reader probing while a page is
// added sees either that page or an empty slot.
struct TypeManager::Directory {
    explicit Directory(unsigned sizeBits)
        : bits(sizeBits), shift(32 - sizeBits), mask((std::uint32_t(1) << sizeBits) - 1),
          slots(new std::atomic<Page*>[std::size_t(1) << sizeBits]) {
        for (std::uint32_t at = 0; at <= mask; ++at) {
            slots[at].store(nullptr, std::memory_order_relaxed);
        }
    }

    std::size_t capacity() const { return std::size_t(mask) + 1; }

    // Multiplicative hashing: the high bits of the product, so that
    // consecutive keys land apart.
    std::uint32_t home(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift; }

    Page* page(std::uint32_t key) const {
        for (std::uint32_t at = home(key);; at = (at + 1) & mask) {
            Page* page = slots[at].load(std::memory_order_acquire);
            if (page == nullptr || page->key == key) return page;
        }
    }

    // Writers only; the caller keeps the directory at most half full.
    void add(Page* page) {
        std::uint32_t at = home(page->key);
        while (slots[at].load(std::memory_order_relaxed) != nullptr) at = (at + 1) & mask;
        slots[at].store(page, std::memory_order_release);
    }

    const unsigned bits;
    const unsigned shift;
    const std::uint32_t mask;
    const std::unique_ptr<std::atomic<Page*>[]> slots;
};

TypeManager::TypeManager() {}

TypeManager* TypeManager::instance() {
    static TypeManager manager;
    return &manager;
}

void TypeManager::registerType(const StructDes& desc, boost::shared_ptr<IDataCreator> creator) {
    const std::lock_guard<std::mutex> hold(m_writing);
    const std::uint32_t id = static_cast<std::uint32_t>(desc.structId());
    const std::uint32_t key = id >> kPageBits;
    const Directory* current = m_directory.load(std::memory_order_relaxed);
    Page* page = current == nullptr ? nullptr : current->page(key);
    if (page != nullptr && page->slots[id & kSlotMask].load(std::memory_order_relaxed) != nullptr) {
        return;
    }

    // Everything that may fail to allocate comes first: a registration that
    // throws leaves the registry as it was.
    std::unique_ptr<Page> fresh;
    std::unique_ptr<Directory> grown;
    if (page == nullptr) {
        fresh.reset(new Page(key));
        if (m_pages.size() == m_pages.capacity()) m_pages.reserve(m_pages.size() * 2 + 8);
        if (current == nullptr || (m_pages.size() + 1) * 2 > current->capacity()) {
            grown.reset(new Directory(current == nullptr ? kFirstDirectoryBits : current->bits + 1));
            for (const std::unique_ptr<Page>& old : m_pages) grown->add(old.get());
            grown->add(fresh.get());
            m_directories.reserve(m_directories.size() + 1);
        }
    }
    m_entries.push_back(Entry{desc, std::move(creator)});
    const Entry* entry = &m_entries.back();

    // Published: through a slot of a page readers may already see, or with a
    // page and, when the directory grows, with the directory.
    if (page != nullptr) {
        page->slots[id & kSlotMask].store(entry, std::memory_order_release);
        return;
    }
    fresh->slots[id & kSlotMask].store(entry, std::memory_order_relaxed);
    m_pages.push_back(std::move(fresh));
    if (grown != nullptr) {
        m_directories.push_back(std::move(grown));
        m_directory.store(m_directories.back().get(), std::memory_order_release);
    } else {
        m_directories.back()->add(m_pages.back().get());
    }
}

const TypeManager::Entry* TypeManager::find(int structId) const {
    const Directory* directory = m_directory.load(std::memory_order_acquire);
    if (directory == nullptr) return nullptr;
    const std::uint32_t id = static_cast<std::uint32_t>(structId);
    const Page* page = directory->page(id >> kPageBits);
    return page == nullptr ? nullptr : page->slots[id & kSlotMask].load(std::memory_order_acquire);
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
    {
        const std::lock_guard<std::mutex> hold(m_writing);
        ids.reserve(m_entries.size());
        for (const Entry& entry : m_entries) ids.push_back(entry.desc.structId());
    }
    std::sort(ids.begin(), ids.end());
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
    if (msg == nullptr) {
        // A creator that makes nothing gives nothing, as create() does; the
        // bytes are still checked, so malformed input raises for every type.
        for (const char* p = data + 4; p < end;) p = checkElement(data, p, end);
        return msg;
    }
    msg->fillUnchecked(data, end);
    return msg;
}

}  // namespace zelvane
