// The framework stand-in: descriptors, the type manager and the IData
// operations that are not a field parser's.

#include "test_support.h"

using namespace zelvane;

namespace {

TEST(FieldDescriptor, KeepsEveryConstructorArgument) {
    const boost::shared_ptr<IFieldParse> parser = zvtest::fieldOf(1130101).parser();
    FieldDes::BoolMap flags;
    flags[1] = true;
    FieldDes::ListMap lists;
    lists["k"] = std::vector<std::vector<int> >(1, std::vector<int>(2, 7));
    const FieldDes f(42, EXT_DATA_TYPE_DOUBLE, "desc", 3.0, 1, 504, "2,3", "double", flags, lists,
                     "name", parser, 48, true);
    const FieldDes copied(f);
    for (const FieldDes* d : {&f, &copied}) {
        EXPECT_EQ(42, d->fieldId());
        EXPECT_EQ(EXT_DATA_TYPE_DOUBLE, d->type());
        EXPECT_EQ("desc", d->description());
        EXPECT_EQ(3.0, d->version());
        EXPECT_EQ(1, d->firstInt());
        EXPECT_EQ(504, d->secondInt());
        EXPECT_EQ("2,3", d->validList());
        EXPECT_EQ("double", d->typeName());
        EXPECT_EQ(flags, d->boolMap());
        EXPECT_EQ(lists, d->listMap());
        EXPECT_EQ("name", d->fieldName());
        EXPECT_EQ(parser.get(), d->parser().get());
        EXPECT_EQ(48, d->offset());
        EXPECT_TRUE(d->flag());
    }
}

TEST(StructDescriptor, DefaultAndCopies) {
    const StructDes none;
    EXPECT_EQ(-1, none.structId());
    EXPECT_EQ(-1, none.parentId());
    EXPECT_EQ("", none.name());
    EXPECT_TRUE(none.fields().empty());
    EXPECT_TRUE(none.fieldList().empty());
    EXPECT_EQ(-1, none.indexOfName("x"));

    StructDes copy;
    {
        const StructDes original = HGTLoginResp::s_desc;
        copy = original;
    }
    EXPECT_EQ(11302, copy.structId());
    EXPECT_EQ("HGTLoginResp", copy.name());
    ASSERT_EQ(6u, copy.fieldList().size());
    EXPECT_EQ(3, copy.indexOfName("clientId"));
    EXPECT_EQ(-1, copy.indexOfName("clientid"));
    EXPECT_EQ("fundAccount", copy.findField(1130206)->fieldName());
    EXPECT_EQ(nullptr, copy.findField(1130207));
}

TEST(TypeManagerLookups, ByStructId) {
    TypeManager* manager = TypeManager::instance();
    EXPECT_EQ(manager, TypeManager::instance());
    const std::vector<int> ids = manager->structIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(504, ids.front()) << "the account record registers itself at load";
    EXPECT_EQ(nullptr, manager->findType(12345));
    EXPECT_FALSE(manager->findCreator(12345));
    EXPECT_FALSE(manager->create(12345));
    const char empty[] = {5, 0, 0, 0, 0};
    EXPECT_FALSE(manager->createFromBytes(12345, empty, sizeof empty, DocumentForm::Named));

    // A struct id registered again keeps its first registration.
    const StructDes* first = manager->findType(11301);
    manager->registerType(StructDes(11301, -1, "Other", StructDes::FieldMap()),
                          manager->findCreator(11302));
    EXPECT_EQ(first, manager->findType(11301));
    EXPECT_EQ("HGTLoginReq", manager->findType(11301)->name());
}

TEST(MessageDocuments, WholeDocumentForms) {
    HGTLoginReq req;
    req.userName = "u";
    const bson::BSONObj withId = req.toBsonWithBson();
    EXPECT_STREQ("_typeId", withId.firstElement().fieldName());
    EXPECT_EQ(11301, withId.firstElement().numberInt());
    bson::BSONObjBuilder plain;
    req.appendElementsWithNoTypeIdWithBson(plain);
    EXPECT_TRUE(plain.obj().binaryEqual(samples::namedDocument(req)));
    // The type id is no field of the message: reading skips it.
    const boost::shared_ptr<IData> back = TypeManager::instance()->createFromBson(
        11301, withId, DocumentForm::Named);
    EXPECT_TRUE(static_cast<const HGTLoginReq&>(*back) == req);
}

TEST(MessageDocuments, FieldMapOfTheRegisteredType) {
    const HGTQueryBusinessResp resp;
    EXPECT_EQ(&HGTQueryBusinessResp::s_desc.fields(), &resp.getFieldDes());
    EXPECT_EQ(37u, resp.getFieldDes().size());
}

}  // namespace
