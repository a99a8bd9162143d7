// The framework stand-in: descriptors, the type manager and the IData
// operations that are not a field parser's.

#include "test_support.h"
#include "vocabulary_counts.h"

using namespace zelvane;

namespace {

TEST(StructDescriptor, DefaultAndCopies) {
    // A descriptor with no type uses -1 for its ids, the same value indexOfName returns for a name
    // it cannot find.
    const StructDes none;
    EXPECT_EQ(-1, none.structId());
    EXPECT_EQ(-1, none.parentId());
    EXPECT_EQ("", none.name());
    EXPECT_TRUE(none.fields().empty());
    EXPECT_TRUE(none.fieldList().empty());
    EXPECT_EQ(-1, none.indexOfName("x"));

    // The source is destroyed at the end of the inner block, so every lookup below must work from
    // what the copy itself holds. A copy whose index still pointed into the source would dangle
    // here.
    StructDes copy;
    {
        const StructDes original = HGTLoginResp::s_desc;
        copy = original;
    }
    EXPECT_EQ(11302, copy.structId());
    EXPECT_EQ("HGTLoginResp", copy.name());
    ASSERT_EQ(static_cast<std::size_t>(zvtest::vocabulary::fieldsOf(11302)),
              copy.fieldList().size());
    // Positions count from zero: clientId is field 1130204, the fourth of its type, hence 3. Names
    // are matched with case, so "clientid" is not found.
    EXPECT_EQ(3, copy.indexOfName("clientId"));
    EXPECT_EQ(-1, copy.indexOfName("clientid"));
    ASSERT_NE(nullptr, copy.findField(1130206));
    EXPECT_EQ("fundAccount", copy.findField(1130206)->fieldName());
    EXPECT_EQ(nullptr, copy.findField(1130207));

    // What no registered field holds (lists, the flag set, a parser and an
    // offset of the caller's choice) comes through the index and its copies too.
    const boost::shared_ptr<IFieldParse> parser = zvtest::fieldOf(1130101).parser();
    FieldDes::ListMap lists;
    // One list holding a single row of two sevens, {{7, 7}}.
    lists["k"] = std::vector<std::vector<int> >(1, std::vector<int>(2, 7));
    StructDes made;
    {
        StructDes::FieldMap fields;
        fields.emplace(4200001,
                       FieldDes(4200001, EXT_DATA_TYPE_DOUBLE, "desc", 3.0, 1, 504, "2,3", "double",
                                FieldDes::BoolMap(), lists, "name", parser, 48, true));
        const StructDes original(42000, 11301, "Made", fields);
        made = original;
    }
    EXPECT_EQ(11301, made.parentId());
    ASSERT_EQ(1u, made.fieldList().size());
    EXPECT_EQ(0, made.indexOfName("name"));
    // The same field is reached by id and by position, so that neither route can lose a value the
    // other keeps.
    for (const FieldDes* f : {made.findField(4200001), &made.fieldList().front()}) {
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(4200001, f->fieldId());
        EXPECT_EQ(lists, f->listMap());
        EXPECT_EQ(parser.get(), f->parser().get());
        EXPECT_EQ(48, f->offset());
        EXPECT_TRUE(f->flag());
    }
}

TEST(TypeManagerLookups, ByStructId) {
    TypeManager* manager = TypeManager::instance();
    EXPECT_EQ(manager, TypeManager::instance());
    const std::vector<int> ids = manager->structIds();
    // Because the ids come in ascending order, front() below is the smallest one.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(zvtest::vocabulary::kAccountRecordStructId, ids.front())
        << "the account record registers itself at load";
    // No type has the id 12345, and each way of asking for it must give null and not throw.
    EXPECT_EQ(nullptr, manager->findType(12345));
    EXPECT_FALSE(manager->findCreator(12345));
    EXPECT_FALSE(manager->create(12345));
    // The smallest well-formed BSON document: a little-endian length of 5, then the closing zero
    // byte. The null result therefore comes from the unknown id and not from bad bytes.
    const char empty[] = {5, 0, 0, 0, 0};
    EXPECT_FALSE(manager->createFromBytes(12345, empty, sizeof empty, DocumentForm::Named));

    // A struct id registered again keeps its first registration.
    const StructDes* first = manager->findType(11301);
    // The second attempt differs in both name and creator. The descriptor's address is taken
    // beforehand, so a replacement would show either as another pointer or as the name "Other".
    // The manager is shared by the whole process, so a replacement would also reach later tests.
    manager->registerType(StructDes(11301, -1, "Other", StructDes::FieldMap()),
                          manager->findCreator(11302));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, manager->findType(11301));
    EXPECT_EQ("HGTLoginReq", zvtest::registeredType(11301).name());
}

TEST(MessageDocuments, WholeDocumentForms) {
    HGTLoginReq req;
    req.userName = "u";
    const bson::BSONObj withId = req.toBsonWithBson();
    EXPECT_STREQ("_typeId", withId.firstElement().fieldName());
    EXPECT_EQ(11301, withId.firstElement().numberInt());
    bson::BSONObjBuilder plain;
    req.appendElementsWithNoTypeIdWithBson(plain);
    // Compared byte for byte, so the order and types of the elements count as well as their
    // values.
    EXPECT_TRUE(plain.obj().binaryEqual(samples::namedDocument(req)));
    // The type id is no field of the message: reading skips it.
    const boost::shared_ptr<IData> back =
        TypeManager::instance()->createFromBson(11301, withId, DocumentForm::Named);
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_TRUE(back);
    EXPECT_TRUE(static_cast<const HGTLoginReq&>(*back) == req);
}

TEST(MessageDocuments, FieldMapOfTheRegisteredType) {
    const HGTQueryBusinessResp resp;
    // Comparing addresses shows that a message returns the map of its class's static descriptor
    // and not a copy of it.
    EXPECT_EQ(&HGTQueryBusinessResp::s_desc.fields(), &resp.getFieldDes());
    EXPECT_EQ(static_cast<std::size_t>(zvtest::vocabulary::fieldsOf(11328)),
              resp.getFieldDes().size());
}

}  // namespace
