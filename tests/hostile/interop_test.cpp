// A second, independent BSON implementation (libbson, C) reads what the
// library writes and writes what the library reads, for every registered type
// in both forms. What to expect comes from the registered descriptors: the
// BSON type from each field's type code, the value from the message's own
// named document as the driver reads it.

#include <cstring>
#include <string>

#include <bson/bson.h>

#include "test_support.h"

using namespace zelvane;

namespace {

bson_type_t libbsonType(EXT_DATA_TYPE type) {
    switch (type) {
        case EXT_DATA_TYPE_BOOL: return BSON_TYPE_BOOL;
        case EXT_DATA_TYPE_INT:
        case EXT_DATA_TYPE_QUERYBIZMOD: return BSON_TYPE_INT32;
        case EXT_DATA_TYPE_LONGLONG: return BSON_TYPE_INT64;
        case EXT_DATA_TYPE_DOUBLE: return BSON_TYPE_DOUBLE;
        case EXT_DATA_TYPE_STRING: return BSON_TYPE_UTF8;
        case EXT_DATA_TYPE_ACCOUNTINFO: return BSON_TYPE_DOCUMENT;
    }
    return BSON_TYPE_EOD;
}

bool sameElement(const bson::BSONElement& a, const bson::BSONElement& b) {
    return a.type() == b.type() && a.valuesize() == b.valuesize() &&
           std::memcmp(a.value(), b.value(), static_cast<std::size_t>(a.valuesize())) == 0;
}

// The named document of a default message of the type: what the compact form
// leaves out.
bson::BSONObj defaultsOf(const StructDes& desc) {
    return samples::namedDocument(*zvtest::created(desc.structId()));
}

const StructDes& recordOf(const FieldDes& field) {
    return zvtest::registeredType(field.secondInt());
}

// Calls visit(position, field, value) for every field the document of this
// form holds, in field order: every field the named document has, and in the
// compact form those whose value is not the default.
template <class Visit>
void forEachExpected(const StructDes& desc, const bson::BSONObj& values, DocumentForm form,
                     Visit visit) {
    const bson::BSONObj defaults = defaultsOf(desc);
    const std::vector<FieldDes>& fields = desc.fieldList();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bson::BSONElement value = values[fields[i].fieldName()];
        if (value.eoo()) continue;
        if (form == DocumentForm::Compact && sameElement(value, defaults[fields[i].fieldName()]))
            continue;
        visit(i, fields[i], value);
    }
}

std::string keyOf(std::size_t position, const FieldDes& field, DocumentForm form) {
    return form == DocumentForm::Named ? field.fieldName() : std::to_string(position);
}

// libbson reads what the library wrote: the keys in order, the types from the
// type codes, the values those of `values`, nothing more.
void readWithLibbson(const std::uint8_t* data, std::size_t size, const StructDes& desc,
                     const bson::BSONObj& values, DocumentForm form, const std::string& where) {
    bson_t doc;
    ASSERT_TRUE(bson_init_static(&doc, data, size)) << where;
    std::size_t offset = 0;
    ASSERT_TRUE(bson_validate(&doc, BSON_VALIDATE_NONE, &offset)) << where << " at " << offset;
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init(&it, &doc)) << where;
    forEachExpected(
        desc, values, form, [&](std::size_t i, const FieldDes& f, const bson::BSONElement& v) {
            const std::string at = where + "." + f.fieldName();
            ASSERT_TRUE(bson_iter_next(&it)) << at << " is missing";
            EXPECT_EQ(keyOf(i, f, form), bson_iter_key(&it)) << at;
            ASSERT_EQ(libbsonType(f.type()), bson_iter_type(&it)) << at;
            switch (f.type()) {
                case EXT_DATA_TYPE_BOOL: EXPECT_EQ(v.boolean(), bson_iter_bool(&it)) << at; break;
                case EXT_DATA_TYPE_INT:
                case EXT_DATA_TYPE_QUERYBIZMOD:
                    EXPECT_EQ(v._numberInt(), bson_iter_int32(&it)) << at;
                    break;
                case EXT_DATA_TYPE_LONGLONG:
                    EXPECT_EQ(v._numberLong(), bson_iter_int64(&it)) << at;
                    break;
                case EXT_DATA_TYPE_DOUBLE: {
                    const double mine = v._numberDouble();
                    const double theirs = bson_iter_double(&it);
                    EXPECT_EQ(0, std::memcmp(&mine, &theirs, sizeof mine)) << at;
                    break;
                }
                case EXT_DATA_TYPE_STRING: {
                    std::uint32_t length = 0;
                    const char* text = bson_iter_utf8(&it, &length);
                    EXPECT_EQ(
                        std::string(v.valuestr(), static_cast<std::size_t>(v.valuestrsize() - 1)),
                        std::string(text, length))
                        << at;
                    break;
                }
                case EXT_DATA_TYPE_ACCOUNTINFO: {
                    std::uint32_t length = 0;
                    const std::uint8_t* record = nullptr;
                    bson_iter_document(&it, &length, &record);
                    readWithLibbson(record, length, recordOf(f), v.embeddedObject(), form, at);
                    break;
                }
            }
        });
    EXPECT_FALSE(bson_iter_next(&it)) << where << ": unexpected " << bson_iter_key(&it);
}

// libbson writes the document of this form from the values.
void writeWithLibbson(bson_t* out, const StructDes& desc, const bson::BSONObj& values,
                      DocumentForm form) {
    forEachExpected(
        desc, values, form, [&](std::size_t i, const FieldDes& f, const bson::BSONElement& v) {
            const std::string key = keyOf(i, f, form);
            const int n = static_cast<int>(key.size());
            switch (f.type()) {
                case EXT_DATA_TYPE_BOOL: bson_append_bool(out, key.c_str(), n, v.boolean()); break;
                case EXT_DATA_TYPE_INT:
                case EXT_DATA_TYPE_QUERYBIZMOD:
                    bson_append_int32(out, key.c_str(), n, v._numberInt());
                    break;
                case EXT_DATA_TYPE_LONGLONG:
                    bson_append_int64(out, key.c_str(), n, v._numberLong());
                    break;
                case EXT_DATA_TYPE_DOUBLE:
                    bson_append_double(out, key.c_str(), n, v._numberDouble());
                    break;
                case EXT_DATA_TYPE_STRING:
                    bson_append_utf8(out, key.c_str(), n, v.valuestr(), v.valuestrsize() - 1);
                    break;
                case EXT_DATA_TYPE_ACCOUNTINFO: {
                    bson_t child;
                    bson_append_document_begin(out, key.c_str(), n, &child);
                    writeWithLibbson(&child, recordOf(f), v.embeddedObject(), form);
                    bson_append_document_end(out, &child);
                    break;
                }
            }
        });
}

std::string writtenByLibbson(const StructDes& desc, const bson::BSONObj& values,
                             DocumentForm form) {
    bson_t* theirs = bson_new();
    writeWithLibbson(theirs, desc, values, form);
    const std::string bytes(reinterpret_cast<const char*>(bson_get_data(theirs)), theirs->len);
    bson_destroy(theirs);
    return bytes;
}

// The messages of a type to exchange: its sample, and a message that holds the
// sample's values at even positions and its defaults elsewhere, so that the
// compact form leaves fields out. Account records are always present (a
// message without one: see Rewrite in rewrite_test.cpp).
std::vector<boost::shared_ptr<IData> > messagesOf(int structId) {
    const boost::shared_ptr<IData> sample = zvtest::sampled(structId);
    const boost::shared_ptr<IData> half = zvtest::created(structId);
    const std::vector<FieldDes>& fields = sample->getStructDes().fieldList();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i % 2 == 0 || fields[i].type() == EXT_DATA_TYPE_ACCOUNTINFO) {
            fields[i].parser()->assign(half.get(), sample.get());
        }
    }
    return {sample, half};
}

TEST(Interop, LibbsonReadsWhatTheLibraryWrites) {
    for (int id : TypeManager::instance()->structIds()) {
        for (const boost::shared_ptr<IData>& msg : messagesOf(id)) {
            const bson::BSONObj values = samples::namedDocument(*msg);
            const bson::BSONObj compact = samples::compactDocument(*msg);
            const StructDes& desc = msg->getStructDes();
            readWithLibbson(reinterpret_cast<const std::uint8_t*>(values.objdata()),
                            static_cast<std::size_t>(values.objsize()), desc, values,
                            DocumentForm::Named, desc.name() + " named");
            readWithLibbson(reinterpret_cast<const std::uint8_t*>(compact.objdata()),
                            static_cast<std::size_t>(compact.objsize()), desc, values,
                            DocumentForm::Compact, desc.name() + " compact");
        }
    }
}

TEST(Interop, TheLibraryReadsWhatLibbsonWrites) {
    for (int id : TypeManager::instance()->structIds()) {
        for (const boost::shared_ptr<IData>& msg : messagesOf(id)) {
            const bson::BSONObj values = samples::namedDocument(*msg);
            for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
                const std::string where = msg->getStructDes().name() +
                                          (form == DocumentForm::Named ? " named" : " compact");
                const std::string bytes = writtenByLibbson(msg->getStructDes(), values, form);

                const boost::shared_ptr<IData> read =
                    TypeManager::instance()->createFromBytes(id, bytes.data(), bytes.size(), form);
                ASSERT_TRUE(read) << where;
                EXPECT_TRUE(samples::sameContent(*msg, *read)) << where;
                // Both implementations lay the same document out the same way.
                const bson::BSONObj ours = form == DocumentForm::Named
                                               ? samples::namedDocument(*read)
                                               : samples::compactDocument(*read);
                EXPECT_EQ(zvtest::hex(bytes), zvtest::hex(zvtest::written(ours))) << where;
            }
        }
    }
}

// Every member of a message read by the library, through its registered
// offset and type, against the value the document holds.
void expectMembers(const IData& msg, const StructDes& desc, const bson::BSONObj& values,
                   const std::string& where) {
    for (const FieldDes& f : desc.fieldList()) {
        const std::string at = where + "." + f.fieldName();
        const bson::BSONElement v = values[f.fieldName()];
        ASSERT_FALSE(v.eoo()) << at;
        switch (f.type()) {
            case EXT_DATA_TYPE_BOOL:
                EXPECT_EQ(v.boolean(), zvtest::memberAt<bool>(msg, f)) << at;
                break;
            case EXT_DATA_TYPE_INT:
                EXPECT_EQ(v._numberInt(), zvtest::memberAt<int>(msg, f)) << at;
                break;
            case EXT_DATA_TYPE_QUERYBIZMOD:
                EXPECT_EQ(v._numberInt(), static_cast<int>(zvtest::memberAt<EQueryBizMod>(msg, f)))
                    << at;
                break;
            case EXT_DATA_TYPE_LONGLONG:
                EXPECT_EQ(v._numberLong(), zvtest::memberAt<long long>(msg, f)) << at;
                break;
            case EXT_DATA_TYPE_DOUBLE: {
                const double expected = v._numberDouble();
                EXPECT_EQ(
                    0, std::memcmp(&expected, &zvtest::memberAt<double>(msg, f), sizeof expected))
                    << at;
                break;
            }
            case EXT_DATA_TYPE_STRING:
                EXPECT_EQ(std::string(v.valuestr(), static_cast<std::size_t>(v.valuestrsize() - 1)),
                          zvtest::memberAt<std::string>(msg, f))
                    << at;
                break;
            case EXT_DATA_TYPE_ACCOUNTINFO: {
                const CAccountInfoPtr& record = zvtest::memberAt<CAccountInfoPtr>(msg, f);
                ASSERT_TRUE(record) << at;
                expectMembers(*record, recordOf(f), v.embeddedObject(), at);
                break;
            }
        }
    }
}

// The sample values of every type as the driver builds them (no encoder of
// this library involved), written by libbson in both forms and read by the
// library: each member holds the sample's value.
TEST(Interop, LibbsonSamplesAreReadMemberByMember) {
    for (int id : TypeManager::instance()->structIds()) {
        const StructDes& desc = zvtest::registeredType(id);
        const bson::BSONObj values = samples::sampleDocument(desc);
        for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
            const std::string where =
                desc.name() + (form == DocumentForm::Named ? " named" : " compact");
            const std::string bytes = writtenByLibbson(desc, values, form);
            const boost::shared_ptr<IData> read =
                TypeManager::instance()->createFromBytes(id, bytes.data(), bytes.size(), form);
            ASSERT_TRUE(read) << where;
            EXPECT_EQ(id, read->getStructDes().structId()) << where;
            expectMembers(*read, desc, values, where);
        }
    }
}

}  // namespace
