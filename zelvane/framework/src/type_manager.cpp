#include "zelvane/framework/type_manager.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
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

// Struct ids below this are found in one table indexed by the id.
const std::uint32_t kDirectIds = std::uint32_t(1) << 16;

// The page keys' bits mixed (an invertible finaliser, so distinct keys stay
// distinct) before the multiply: keys whose plain products share their high
// bits, all homed on one slot, would otherwise make one run that every
// lookup behind it walks.
inline std::uint32_t mixed(std::uint32_t key) {
    key ^= key >> 16;
    key *= 0x85EBCA6Bu;
    key ^= key >> 13;
    key *= 0xC2B2AE35u;
    key ^= key >> 16;
    return key;
}

}  // namespace

struct TypeManager::Page {
    // Every slot empty.
    constexpr explicit Page(std::uint32_t pageKey) : key(pageKey), slots{} {}
    // The struct id, as unsigned, without its slot bits.
    const std::uint32_t key;
    std::atomic<const Entry*> slots[kPageSize];
};

// Pages by key: open addressing with linear probing, kept at most half full.
// An empty slot holds the empty page rather than null, so that a lookup
// reads the two slots from a key's home on without a test, and takes the
// entry from whichever holds its page. Most keys lie there: only the others
// take the loop. Slots are only ever filled, never emptied or moved, so a
// reader probing while a page is added sees either that page or the empty
// one.
struct TypeManager::Directory {
    explicit Directory(unsigned sizeBits)
        : bits(sizeBits),
          shift(32 - sizeBits),
          mask((std::uint32_t(1) << sizeBits) - 1),
          slots(new std::atomic<Page*>[std::size_t(1) << sizeBits]) {
        for (std::uint32_t at = 0; at <= mask; ++at) {
            slots[at].store(&s_empty, std::memory_order_relaxed);
        }
    }

    std::size_t capacity() const { return std::size_t(mask) + 1; }

    // Multiplicative hashing of the mixed key: the high bits of the product,
    // so that consecutive keys land apart.
    std::uint32_t home(std::uint32_t key) const { return (mixed(key) * 0x9E3779B1u) >> shift; }

    const Entry* find(std::uint32_t id) const {
        const std::uint32_t key = id >> kPageBits;
        const std::uint32_t slot = id & kSlotMask;
        const std::uint32_t at = home(key);
        const Page* first = slots[at].load(std::memory_order_acquire);
        const Page* second = slots[(at + 1) & mask].load(std::memory_order_acquire);
        const Entry* inFirst = first->slots[slot].load(std::memory_order_acquire);
        const Entry* inSecond = second->slots[slot].load(std::memory_order_acquire);
        // Selected by masks, not branched on: which of the two holds the
        // page is no pattern a branch predictor learns, and compilers turn
        // a plain choice back into a branch.
        const std::uintptr_t atFirst = std::uintptr_t(0) - std::uintptr_t(first->key == key);
        const std::uintptr_t found = (reinterpret_cast<std::uintptr_t>(inFirst) & atFirst) |
                                     (reinterpret_cast<std::uintptr_t>(inSecond) & ~atFirst);
        const std::uint32_t keyFound =
            static_cast<std::uint32_t>((key & atFirst) | (second->key & ~atFirst));
        if (keyFound == key) return reinterpret_cast<const Entry*>(found);
        if (first == &s_empty || second == &s_empty) return nullptr;
        const Page* page = probe(key, (at + 2) & mask);
        return page == nullptr ? nullptr : page->slots[slot].load(std::memory_order_acquire);
    }

    // The page of the key, or null, looking from `at` on.
    Page* probe(std::uint32_t key, std::uint32_t at) const {
        for (;; at = (at + 1) & mask) {
            Page* page = slots[at].load(std::memory_order_acquire);
            if (page == &s_empty) return nullptr;
            if (page->key == key) return page;
        }
    }
    Page* page(std::uint32_t key) const { return probe(key, home(key)); }

    // Writers only; the caller keeps the directory at most half full.
    void add(Page* page) {
        std::uint32_t at = home(page->key);
        while (slots[at].load(std::memory_order_relaxed) != &s_empty) at = (at + 1) & mask;
        slots[at].store(page, std::memory_order_release);
    }

    // Its key is no page's: a key has the id's slot bits shifted out.
    static Page s_empty;

    const unsigned bits;
    const unsigned shift;
    const std::uint32_t mask;
    const std::unique_ptr<std::atomic<Page*>[]> slots;
};

TypeManager::Page TypeManager::Directory::s_empty(0xFFFFFFFFu);

// The small struct ids, the links' among them: one bounds test and one load,
// whatever else is registered. Zero-initialised static storage, so only the
// parts that hold entries are ever touched.
struct TypeManager::DirectIds {
    static std::atomic<const Entry*> slots[kDirectIds];
};
std::atomic<const TypeManager::Entry*> TypeManager::DirectIds::slots[kDirectIds];

TypeManager::TypeManager() {}

TypeManager* TypeManager::instance() {
    static TypeManager manager;
    return &manager;
}

void TypeManager::registerType(const StructDes& desc, boost::shared_ptr<IDataCreator> creator) {
    if (creator == nullptr) {
        throw std::invalid_argument("TypeManager::registerType: struct id " +
                                    std::to_string(desc.structId()) + " (" + desc.name() +
                                    ") comes without a creator");
    }
    const std::lock_guard<std::mutex> hold(m_writing);
    const std::uint32_t id = static_cast<std::uint32_t>(desc.structId());
    if (id < kDirectIds) {
        std::atomic<const Entry*>& slot = DirectIds::slots[id];
        if (slot.load(std::memory_order_relaxed) != nullptr) return;
        m_entries.push_back(Entry{desc, std::move(creator)});
        slot.store(&m_entries.back(), std::memory_order_release);
        return;
    }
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
            grown.reset(
                new Directory(current == nullptr ? kFirstDirectoryBits : current->bits + 1));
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

inline const TypeManager::Entry* TypeManager::find(int structId) const {
    const std::uint32_t id = static_cast<std::uint32_t>(structId);
    if (id < kDirectIds) return DirectIds::slots[id].load(std::memory_order_acquire);
    const Directory* directory = m_directory.load(std::memory_order_acquire);
    if (directory == nullptr) return nullptr;
    return directory->find(id);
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
                                                      std::size_t size, DocumentForm form) const {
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
    msg->fillCheckingBytes(form, data, end);
    return msg;
}

}  // namespace zelvane
